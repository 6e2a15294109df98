#pragma once
// The web page's watch player as the replay sees it: its seeks, and the moment
// on view and the player's keys told back to it (web/watch.js).

#include <cstdint>
#include <optional>

#include "backends/recording/replay_host.h"
#include "backends/web/player_keys.h"

namespace vostek {

class PageViewer : public ReplayViewer {
 public:
  std::optional<std::int64_t> TakeSeek() override;
  void Showing(std::int64_t micros) override;
  void PlayerEvent(const HostEvent& event) override;

  // The replay starts again and runs on unseen to `micros` (a seek back).
  void SeekAgain(std::int64_t micros);
  // Sleeps until the viewer seeks, which is then taken again by the next
  // replay; false when the page goes away first.
  bool WaitForSeek();

 private:
  std::optional<std::int64_t> again_;
  PlayerKeys keys_;
};

}  // namespace vostek
