// The watch player's side of a replay, through the page's imports.
#include "web/watch_viewer.h"

#include <cmath>
#include <utility>

#include "backends/web/page_imports.h"

namespace vostek {

std::optional<std::int64_t> PageViewer::TakeSeek() {
  if (again_) return std::exchange(again_, std::nullopt);
  const double ms = vostek_watch_seek();
  if (!(ms >= 0.0)) return std::nullopt;
  // Whole microseconds; a moment past any run's end stays past it.
  return static_cast<std::int64_t>(std::floor(std::min(ms, 1e12) * 1000.0));
}

void PageViewer::Showing(std::int64_t micros) { vostek_watch_showing(static_cast<double>(micros) / 1000.0); }

void PageViewer::PlayerEvent(const HostEvent& event) {
  if (const std::optional<PlayerKey> key = keys_.Take(event))
    vostek_watch_key(key->down ? 1 : 0, key->label.c_str(), key->physical);
}

void PageViewer::SeekAgain(std::int64_t micros) {
  again_ = micros;
  // From the start nothing is held: the keys are told again as they come.
  keys_ = PlayerKeys();
  vostek_watch_key(0, "", 0);
}

bool PageViewer::WaitForSeek() {
  for (;;) {
    if (vostek_quit_requested() != 0) return false;
    if (const std::optional<std::int64_t> seek = TakeSeek()) {
      again_ = seek;
      return true;
    }
    // The page wakes this when the viewer seeks.
    vostek_sleep(1000.0);
  }
}

}  // namespace vostek
