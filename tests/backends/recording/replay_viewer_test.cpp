// A watched replay steered by its viewer: a seek ahead runs on unseen and shows
// the last frame before the moment whole, a seek back starts again, a seek past
// the end shows the end, a paused window shows nothing new until it goes on; the
// picture of a moment is the same however it was reached, and the player's keys
// are told as the game takes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "backends/recording/recording_host.h"
#include "backends/recording/replay_host.h"
#include "backends/scripted/scripted_host.h"
#include "tests/support/ticks.h"

namespace vostek {
namespace {

constexpr int kFrames = 40;
constexpr int kShotFrame = 12;  // a cue just before this frame

// A stand-in for the game: each frame asks the clock three times, takes the
// keys, gives a cue now and then, presents a picture whose first pixel is the
// frame's number, begins to draw the next, and idles a tick.
struct FakeGame {
  std::array<std::uint8_t, 320 * 200> pixels{};
  std::array<Rgb6, 256> palette{};
  std::array<ChangedArea, kChangeRecordSize> changes{};

  FrameView View(int number) {
    pixels[0] = static_cast<std::uint8_t>(number);
    FrameView v;
    v.mode = DisplayMode::GraphicsMode256;
    v.width = 320;
    v.height = 200;
    v.pixels = pixels.data();
    v.palette = palette.data();
    v.version = static_cast<std::uint64_t>(number) + 1;
    changes[v.version % kChangeRecordSize] = {0, 0, 1, 1};
    v.changes = changes.data();
    return v;
  }
  // Each frame's clock, from the first answer, as the game was given it.
  std::vector<std::int64_t> starts;
  void Play(Host& host) {
    for (int frame = 0; frame < kFrames; ++frame) {
      std::int64_t now = 0;
      for (int ask = 0; ask < 3; ++ask) now = host.NowMicros();
      if (frame == 0) first = now;
      starts.push_back(now - first);
      HostEvent e;
      while (host.NextEvent(e)) {
      }
      if (frame == kShotFrame) host.Cue(GameEvent{GameCue::Shot, 0});
      host.Present(View(frame));
      // The next frame's drawing begins before the wait, as the game's does.
      pixels[0] = 0xEE;
      host.IdleUntil(now + test::kTickMicros);
    }
  }

 private:
  std::int64_t first = 0;
};

struct Recorded {
  RecordBytes calls;
  std::vector<std::uint64_t> hashes;
  std::vector<CueMark> cues;
  std::vector<std::int64_t> starts;  // each frame's moment
};

// Frames a tick apart, but Enter pressed half a millisecond after the third
// frame wakes the game at once for a frame of its own; Left pressed at 0.3 s
// and held 0.4 s.
constexpr int kEnterFrame = 2;
Recorded Record() {
  ScriptedHost scripted(CivilDate{2026, 12, 23}, 12, 0, 0);
  scripted.Press(kEnterFrame * test::kTickMicros + 500, HostKey::Enter, 0, 100000);
  scripted.Press(300000, HostKey::Left, 0, 400000);
  RecordingHost recorder(scripted);
  FakeGame game;
  game.Play(recorder);
  return {recorder.Log().Bytes(), recorder.FrameHashes(), recorder.Cues(), game.starts};
}

// A window with a clock that idling moves on, unless it is paused; it notes
// every frame shown (its number, whether whole, when) and every cue.
class Window : public Host {
 public:
  std::int64_t NowMicros() override { return now_; }
  LocalTime LocalNow() override { return {}; }
  bool NextEvent(HostEvent& /*event*/) override { return false; }
  void IdleUntil(std::int64_t micros) override {
    ++idles;
    if (onIdle) onIdle();
    if (!paused) now_ = std::max(now_, micros);
  }
  void Present(const FrameView& frame) override { shown.push_back({frame.pixels[0], frame.changes == nullptr, now_}); }
  void WriteConsole(std::string_view /*text*/) override {}
  bool ConsoleInteractive() override { return false; }
  bool TakeConsoleKey() override { return false; }
  void HoldLastScreen() override {}
  void Cue(const GameEvent& /*event*/) override { ++cues; }

  struct Shown {
    int frame;
    bool whole;
    std::int64_t at;
  };
  std::vector<Shown> shown;
  int cues = 0, idles = 0;
  bool paused = false;
  std::function<void()> onIdle;

 private:
  std::int64_t now_ = 0;
};

class Viewer : public ReplayViewer {
 public:
  std::optional<std::int64_t> TakeSeek() override {
    std::optional<std::int64_t> s = seek;
    seek.reset();
    return s;
  }
  void Showing(std::int64_t micros) override { moments.push_back(micros); }
  void PlayerEvent(const HostEvent& event) override { events.push_back(event); }

  std::optional<std::int64_t> seek;
  std::vector<std::int64_t> moments;
  std::vector<HostEvent> events;
};

struct Replayed {
  Window window;
  Viewer viewer;
};

// Replays `run` watched and steered; `before` readies the window and viewer.
void Replay(const Recorded& run, Replayed& r) {
  ReplayHost replay(run.calls, &r.window);
  replay.SetViewer(&r.viewer);
  replay.CheckFrames(run.hashes);
  replay.CheckCues(run.cues);
  FakeGame game;
  game.Play(replay);
  EXPECT_TRUE(replay.Finished());
}

TEST(ReplayViewer, WatchedThroughEveryFrameIsShownAtItsMoment) {
  const Recorded run = Record();
  Replayed r;
  Replay(run, r);
  ASSERT_EQ(r.window.shown.size(), static_cast<std::size_t>(kFrames));
  for (int i = 0; i < kFrames; ++i) {
    EXPECT_EQ(r.window.shown[static_cast<std::size_t>(i)].frame, i);
    EXPECT_FALSE(r.window.shown[static_cast<std::size_t>(i)].whole);
  }
  EXPECT_EQ(r.window.cues, 1);
  // The player's Enter and Left, down and up, as the game took them.
  ASSERT_EQ(r.viewer.events.size(), 4u);
  const std::array<std::pair<HostEvent::Type, HostKey>, 4> keys{{{HostEvent::Type::KeyDown, HostKey::Enter},
                                                                 {HostEvent::Type::KeyUp, HostKey::Enter},
                                                                 {HostEvent::Type::KeyDown, HostKey::Left},
                                                                 {HostEvent::Type::KeyUp, HostKey::Left}}};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(r.viewer.events[i].type, keys[i].first) << i;
    EXPECT_EQ(r.viewer.events[i].key, keys[i].second) << i;
  }
  EXPECT_EQ(run.starts[kEnterFrame + 1] - run.starts[kEnterFrame], 500) << "the fixture's frame after Enter";
  // Each frame's moment is its clock's.
  EXPECT_EQ(r.viewer.moments, run.starts);
}

// Seeks ahead from the start to moments between frames, on a frame's first
// clock answer, and past the end: the frame shown is the one the game drew
// once it had read the moment (the last presented before it next idles),
// whole, and nothing before it is shown or heard.
TEST(ReplayViewer, ASeekAheadShowsTheLastFrameBeforeTheMoment) {
  const Recorded run = Record();
  const std::vector<std::int64_t>& starts = run.starts;
  struct Case {
    const char* name;
    std::int64_t moment;
    int frame;  // the frame shown for it
    int cues;   // cues heard in all
  };
  const Case cases[] = {
      {"within frame 20's wait", starts[20] + 1000, 21, 0},
      {"at frame 20's first clock answer", starts[20], 20, 0},
      {"just before the shot's frame", starts[kShotFrame] - 1, kShotFrame, 0},
      {"just before the frame before the shot's", starts[kShotFrame - 1] - 1, kShotFrame - 1, 1},
      {"past the end", starts.back() + 60000000, kFrames - 1, 0},
  };
  for (const Case& c : cases) {
    Replayed r;
    r.viewer.seek = c.moment;
    Replay(run, r);
    ASSERT_FALSE(r.window.shown.empty()) << c.name;
    EXPECT_EQ(r.window.shown.front().frame, c.frame) << c.name;
    EXPECT_TRUE(r.window.shown.front().whole) << c.name;
    // Then on from there, frame after frame.
    for (std::size_t i = 1; i < r.window.shown.size(); ++i)
      EXPECT_EQ(r.window.shown[i].frame, c.frame + static_cast<int>(i)) << c.name;
    EXPECT_EQ(r.window.shown.back().frame, kFrames - 1) << c.name;
    EXPECT_EQ(r.window.cues, c.cues) << c.name;
    EXPECT_EQ(r.viewer.events.size(), 4u) << c.name << ": the keys unseen are told too";
  }
}

// Paused, a seek past the end shows the last frame and the replay runs on to
// its end unseen: nothing after the last frame waits for the paused clock.
TEST(ReplayViewer, PausedASeekPastTheEndReachesTheEnd) {
  const Recorded run = Record();
  Replayed r;
  r.window.paused = true;
  r.window.onIdle = [&r] {
    if (r.window.idles > 1000) throw std::runtime_error("the replay waits for a paused clock");
  };
  r.viewer.seek = run.starts.back() + 60000000;
  Replay(run, r);
  ASSERT_EQ(r.window.shown.size(), 1u);
  EXPECT_EQ(r.window.shown[0].frame, kFrames - 1);
  EXPECT_EQ(r.window.cues, 0);
}

// Paused at a moment sought, a frame drawn half a millisecond after it is not
// shown until the viewer plays on.
TEST(ReplayViewer, PausedAtAMomentSoughtNothingLaterShows) {
  const Recorded run = Record();
  Replayed r;
  r.window.paused = true;
  r.viewer.seek = run.starts[kEnterFrame];
  std::size_t shownWhilePaused = 0;
  r.window.onIdle = [&r, &shownWhilePaused] {
    if (r.window.idles != 50) return;
    shownWhilePaused = r.window.shown.size();
    r.window.paused = false;
  };
  Replay(run, r);
  EXPECT_EQ(shownWhilePaused, 1u);
  ASSERT_FALSE(r.window.shown.empty());
  EXPECT_EQ(r.window.shown[0].frame, kEnterFrame);
  EXPECT_EQ(r.window.shown[1].frame, kEnterFrame + 1);
}

// The picture of a moment is the same whether watched to it or sought: a
// seek shows the first frame watched at or past the moment, whether sought
// from the start, from further on (back), or from a moment before it.
TEST(ReplayViewer, AMomentShowsTheSameFrameWatchedOrSought) {
  const Recorded run = Record();
  Replayed watched;
  Replay(run, watched);
  for (const std::int64_t moment : {std::int64_t{5000}, run.starts[10] + 3, run.starts[33] + 40000}) {
    int first = -1;
    for (std::size_t i = watched.viewer.moments.size(); i-- > 0;) {
      if (watched.viewer.moments[i] >= moment) first = watched.window.shown[i].frame;
    }
    Replayed sought;
    sought.viewer.seek = moment;
    Replay(run, sought);
    EXPECT_EQ(sought.window.shown.front().frame, first) << moment;
    // Sought again after a moment before it: on from there, or back from the
    // start when the replay has read past it, as the web player does.
    Replayed twice;
    twice.viewer.seek = moment / 2;
    twice.window.onIdle = [&twice, moment] {
      if (twice.window.shown.size() == 1 && twice.viewer.moments.size() == 1) twice.viewer.seek = moment;
    };
    for (;;) {
      try {
        Replay(run, twice);
        break;
      } catch (const ReplaySeekBack& back) {
        twice.viewer.seek = back.micros;
        twice.viewer.moments.push_back(back.micros);  // asked once only
      }
    }
    ASSERT_GE(twice.window.shown.size(), 2u);
    EXPECT_EQ(twice.window.shown[1].frame, first) << moment;
    EXPECT_TRUE(twice.window.shown[1].whole);
  }
}

// Sought again while watching: ahead runs on, back starts again.
TEST(ReplayViewer, ASeekBackStartsAgain) {
  const Recorded run = Record();
  Replayed r;
  r.window.onIdle = [&r] {
    if (r.window.shown.size() == 25) r.viewer.seek = r.window.shown.size();
  };
  try {
    Replay(run, r);
    FAIL() << "a seek back was not thrown";
  } catch (const ReplaySeekBack& back) {
    EXPECT_EQ(back.micros, 25);
  }
  EXPECT_EQ(r.window.shown.size(), 25u);
}

// A paused window shows nothing new however long it idles; a seek then shows
// the moment sought at once, and playing on goes on from there.
TEST(ReplayViewer, PausedASeekStillShowsItsMoment) {
  const Recorded run = Record();
  Replayed r;
  int pausedIdles = 0;
  r.window.onIdle = [&] {
    if (r.window.shown.size() == 10 && !r.window.paused && pausedIdles == 0) r.window.paused = true;
    if (!r.window.paused) return;
    ++pausedIdles;
    if (pausedIdles == 50) r.viewer.seek = run.starts[30] + 10;
    if (pausedIdles == 60) r.window.paused = false;
  };
  Replay(run, r);
  ASSERT_GE(r.window.shown.size(), 11u);
  EXPECT_EQ(r.window.shown[9].frame, 9);
  EXPECT_EQ(r.window.shown[10].frame, 31) << "the seek made while paused was not shown";
  EXPECT_TRUE(r.window.shown[10].whole);
  EXPECT_EQ(r.window.shown.back().frame, kFrames - 1);
  EXPECT_EQ(r.window.shown.size(), 10u + (kFrames - 31));
}

}  // namespace
}  // namespace vostek
