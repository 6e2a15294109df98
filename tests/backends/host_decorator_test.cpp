// Every decorator of the host door passes on each call it does not answer itself.
// A decorator that drops a call (an override that forgets the host behind it)
// fails here; the calls each one answers by design are listed with it.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backends/overlay/pausing_host.h"
#include "backends/recording/recording_host.h"
#include "backends/recording/replay_host.h"

namespace vostek {
namespace {

// A host that notes each call made of it, by name, and answers as a quiet machine.
class NotingHost : public Host {
 public:
  std::set<std::string> calls;
  std::int64_t NowMicros() override { return Note("NowMicros", 1000); }
  LocalTime LocalNow() override { return Note("LocalNow", LocalTime{}); }
  bool NextEvent(HostEvent& /*event*/) override { return Note("NextEvent", false); }
  void IdleUntil(std::int64_t /*micros*/) override { Note("IdleUntil", 0); }
  void Present(const FrameView& /*frame*/) override { Note("Present", 0); }
  void WriteConsole(std::string_view /*text*/) override { Note("WriteConsole", 0); }
  bool ConsoleInteractive() override { return Note("ConsoleInteractive", false); }
  bool TakeConsoleKey() override { return Note("TakeConsoleKey", false); }
  void HoldLastScreen() override { Note("HoldLastScreen", 0); }
  void FilesChanged() override { Note("FilesChanged", 0); }
  void SetTextEntry(bool /*typing*/) override { Note("SetTextEntry", 0); }
  void SetWaitingForEnter(bool /*on*/) override { Note("SetWaitingForEnter", 0); }
  void ShowOverlay(const HostOverlay& /*overlay*/) override { Note("ShowOverlay", 0); }
  void Cue(const GameEvent& /*event*/) override { Note("Cue", 0); }

 private:
  template <typename T>
  T Note(const char* name, T answer) {
    calls.insert(name);
    return answer;
  }
};

// A text screen to present.
struct TextFrame {
  std::array<TextCell, 80 * 25> cells{};
  FrameView View() const {
    FrameView v;
    v.cells = cells.data();
    return v;
  }
};

// Every call of the door, made once.
struct DoorCall {
  const char* name;
  std::function<void(Host&)> make;
};
const TextFrame kFrame;
const std::vector<DoorCall> kDoorCalls = {
    {"NowMicros", [](Host& h) { h.NowMicros(); }},
    {"LocalNow", [](Host& h) { h.LocalNow(); }},
    {"NextEvent",
     [](Host& h) {
       HostEvent e;
       h.NextEvent(e);
     }},
    {"IdleUntil", [](Host& h) { h.IdleUntil(2000); }},
    {"Present", [](Host& h) { h.Present(kFrame.View()); }},
    {"WriteConsole", [](Host& h) { h.WriteConsole("x"); }},
    {"ConsoleInteractive", [](Host& h) { h.ConsoleInteractive(); }},
    {"TakeConsoleKey", [](Host& h) { h.TakeConsoleKey(); }},
    {"HoldLastScreen", [](Host& h) { h.HoldLastScreen(); }},
    {"FilesChanged", [](Host& h) { h.FilesChanged(); }},
    {"SetTextEntry", [](Host& h) { h.SetTextEntry(true); }},
    {"SetWaitingForEnter", [](Host& h) { h.SetWaitingForEnter(true); }},
    {"ShowOverlay", [](Host& h) { h.ShowOverlay(HostOverlay{}); }},
    {"Cue",
     [](Host& h) {
       h.Cue(GameEvent{GameCue::Shot, 0});
     }},
};

struct Decorator {
  const char* name;
  std::function<std::unique_ptr<Host>(Host& inner)> make;
  // The calls it answers itself and never passes on.
  std::set<std::string> answeredItself;
};

const std::vector<std::uint8_t> kNoCalls;

const Decorator kDecorators[] = {
    {"RecordingHost", [](Host& inner) { return std::make_unique<RecordingHost>(inner); }, {}},
    {"PausingHost", [](Host& inner) { return std::make_unique<PausingHost>(inner, PauseOptions{}); }, {}},
    // A watched replay answers the game from the recording, holds nothing at the
    // end and keeps its scratch files to itself; the rest goes to the window.
    {"ReplayHost",
     [](Host& inner) { return std::make_unique<ReplayHost>(kNoCalls, &inner); },
     {"NowMicros", "LocalNow", "NextEvent", "IdleUntil", "WriteConsole", "ConsoleInteractive", "TakeConsoleKey",
      "HoldLastScreen", "FilesChanged"}},
};

TEST(HostDecorators, PassOnEveryCallTheyDoNotAnswerThemselves) {
  for (const Decorator& d : kDecorators) {
    for (const DoorCall& call : kDoorCalls) {
      if (d.answeredItself.contains(call.name)) continue;
      NotingHost inner;
      const std::unique_ptr<Host> decorator = d.make(inner);
      call.make(*decorator);
      EXPECT_TRUE(inner.calls.contains(call.name)) << d.name << " dropped " << call.name;
    }
  }
}

TEST(HostDecorators, HeadlessReplayTellsNobody) {
  ReplayHost replay(kNoCalls);
  // Nothing behind it to reach, and nothing fails.
  replay.SetTextEntry(true);
  replay.SetWaitingForEnter(true);
  replay.ShowOverlay(HostOverlay{});
  replay.Present(kFrame.View());
  EXPECT_EQ(replay.FramesPresented(), 1u);
}

}  // namespace
}  // namespace vostek
