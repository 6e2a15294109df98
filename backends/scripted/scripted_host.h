#pragma once
// A host with no window and a virtual clock, for tests and benchmarks. Keys are
// scheduled at virtual moments; computation takes no virtual time, and when the
// game idles the clock jumps to the next tick or the next scripted event, so a run
// is exactly reproducible. An optional agent is called whenever the game idles and
// may schedule more events (a scripted player).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host.h"

namespace vostek {

// Thrown when virtual time passes the script's limit: a game waiting for a key
// that the script never sends ends the test instead of hanging it.
struct ScriptExhausted {
  std::int64_t micros = 0;
};

class ScriptedHost : public Host {
 public:
  // The virtual clock starts at micros 0, which is `start` local time.
  ScriptedHost(CivilDate date, int hours, int minutes, int seconds, int hundredths = 0);

  // --- the script ---
  void At(std::int64_t micros, const HostEvent& event);
  // A key pressed at `micros` and released `holdMicros` later. A character key
  // also sends its character as a Text event right after the press.
  void Press(std::int64_t micros, HostKey key, char32_t character = 0, std::int64_t holdMicros = 20000);
  // Each character of `text` pressed in turn, `spacing` apart, from `micros` on.
  // Returns the moment after the last one.
  std::int64_t Type(std::int64_t micros, std::string_view text, std::int64_t spacing = 60000);
  void Quit(std::int64_t micros);
  // Called at every idle with the current virtual moment.
  void SetAgent(std::function<void(std::int64_t now)> agent) { agent_ = std::move(agent); }
  // Virtual time after which the run is abandoned with ScriptExhausted.
  void SetTimeLimit(std::int64_t micros) { limit_ = micros; }
  void SetInteractive(bool interactive) { interactive_ = interactive; }

  // --- what the game did ---
  const std::string& Console() const { return console_; }
  int Presents() const { return presents_; }
  // How often the game held its last screen (0 or 1).
  int Holds() const { return holds_; }
  std::int64_t Now() const { return now_; }
  // What the host was asked to show, and when the game waited for Enter, in
  // order, each at the virtual moment it was asked.
  struct Shown {
    std::int64_t micros;
    HostOverlay overlay;
  };
  const std::vector<Shown>& Overlays() const { return overlays_; }
  struct Wait {
    std::int64_t micros;
    bool waiting;
  };
  const std::vector<Wait>& EnterWaits() const { return enterWaits_; }

  // --- Host ---
  std::int64_t NowMicros() override { return now_; }
  LocalTime LocalNow() override;
  bool NextEvent(HostEvent& event) override;
  void IdleUntil(std::int64_t micros) override;
  void Present(const FrameView& frame) override;
  void WriteConsole(std::string_view text) override { console_.append(text); }
  bool ConsoleInteractive() override { return interactive_; }
  bool TakeConsoleKey() override { return false; }
  // Nobody watches a script: only counted.
  void HoldLastScreen() override { ++holds_; }
  void SetTextEntry(bool on) override { textEntry_ = on; }
  bool InTextEntry() const { return textEntry_; }
  void SetWaitingForEnter(bool on) override { enterWaits_.push_back({now_, on}); }
  void ShowOverlay(const HostOverlay& overlay) override { overlays_.push_back({now_, overlay}); }

 private:
  struct Scheduled {
    std::int64_t micros;
    std::uint64_t order;
    HostEvent event;
  };
  CivilDate date_;
  std::int64_t startMicrosSinceMidnight_;
  std::int64_t now_ = 0;
  std::int64_t limit_ = 3600LL * 1000000;  // an hour of virtual time
  std::vector<Scheduled> events_;          // kept sorted by (micros, order)
  std::uint64_t nextOrder_ = 0;
  std::function<void(std::int64_t)> agent_;
  std::string console_;
  int presents_ = 0;
  int holds_ = 0;
  bool textEntry_ = false;
  std::vector<Shown> overlays_;
  std::vector<Wait> enterWaits_;
  bool interactive_ = false;
};

}  // namespace vostek
