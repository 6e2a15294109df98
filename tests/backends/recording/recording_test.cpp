// The recording format and the two hosts at the recording's door: what a
// RecordingHost logs, a ReplayHost answers in the same order; a log that does
// not hold the call the game makes stops the replay; encoded recordings come
// back whole, and damaged ones are refused with their reason.

#include "backends/recording/recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "backends/recording/call_pace.h"
#include "backends/recording/recording_host.h"
#include "backends/recording/replay_host.h"
#include "backends/scripted/scripted_host.h"
#include "platform/display.h"
#include "tests/support/ticks.h"

namespace vostek {
namespace {

// Every kind of call, in an order a game might make them, with the answers seen.
struct Answers {
  std::vector<std::int64_t> now;
  std::vector<HostEvent> events;
  int noEvents = 0;
  LocalTime local;
  bool interactive = false, consoleKey = true;
};

Answers Drive(Host& host) {
  Answers a;
  a.local = host.LocalNow();
  for (int i = 0; i < 40; ++i) {
    a.now.push_back(host.NowMicros());
    HostEvent e;
    while (host.NextEvent(e)) a.events.push_back(e);
    ++a.noEvents;
    host.IdleUntil(a.now.back() + test::kTickMicros);
  }
  a.interactive = host.ConsoleInteractive();
  a.consoleKey = host.TakeConsoleKey();
  return a;
}

RecordBytes RecordedCalls(Answers& original) {
  ScriptedHost scripted(CivilDate{2026, 12, 23}, 23, 59, 58, 50);
  scripted.Press(100000, HostKey::Character, U'\u00e6');
  scripted.Press(300000, HostKey::Left, 0, 900000);
  scripted.Quit(2000000);
  scripted.SetInteractive(true);
  RecordingHost recorder(scripted);
  original = Drive(recorder);
  return recorder.Log().Bytes();
}

TEST(RecordingHosts, TheReplayAnswersWhatTheRecordedHostAnswered) {
  Answers original;
  const RecordBytes calls = RecordedCalls(original);
  ReplayHost replay(calls);
  const Answers again = Drive(replay);
  EXPECT_TRUE(replay.Finished());
  EXPECT_EQ(again.now, original.now);
  ASSERT_EQ(again.events.size(), original.events.size());
  ASSERT_EQ(original.events.size(), 6u);  // æ down, text, up; Left down, up; Quit
  for (std::size_t i = 0; i < again.events.size(); ++i) {
    EXPECT_EQ(again.events[i].type, original.events[i].type) << i;
    EXPECT_EQ(again.events[i].key, original.events[i].key) << i;
    EXPECT_EQ(again.events[i].physical, original.events[i].physical) << i;
    EXPECT_EQ(again.events[i].character, original.events[i].character) << i;
  }
  EXPECT_EQ(again.local.date, original.local.date);
  EXPECT_EQ(again.local.microsSinceMidnight, original.local.microsSinceMidnight);
  EXPECT_TRUE(again.interactive);
  EXPECT_FALSE(again.consoleKey);
}

TEST(RecordingHosts, AGameAskingOtherwiseThanRecordedStopsTheReplay) {
  Answers original;
  const RecordBytes calls = RecordedCalls(original);
  {
    ReplayHost replay(calls);
    EXPECT_THROW(replay.NowMicros(), CallLogMismatch);  // the log begins with the local time
  }
  {
    ReplayHost replay(calls);
    Drive(replay);
    try {
      replay.NowMicros();
      FAIL() << "a call past the log's end was answered";
    } catch (const CallLogMismatch& e) {
      EXPECT_NE(e.message.find("ends before the game does"), std::string::npos) << e.message;
    }
  }
}

// A watching window with a clock of its own that idling moves on: it notes the
// moment each frame and cue reached it, and how often it was made to idle.
class Watcher : public Host {
 public:
  explicit Watcher(std::int64_t start) : now_(start) {}
  std::int64_t NowMicros() override { return now_; }
  LocalTime LocalNow() override { return {}; }
  bool NextEvent(HostEvent& event) override {
    if (!closeAt_ || now_ < *closeAt_) return false;
    event.type = HostEvent::Type::Quit;
    closeAt_.reset();
    return true;
  }
  void IdleUntil(std::int64_t micros) override {
    ++idles;
    now_ = std::max(now_, micros);
  }
  void Present(const FrameView& /*frame*/) override { frames.push_back(now_); }
  void WriteConsole(std::string_view /*text*/) override {}
  bool ConsoleInteractive() override { return false; }
  bool TakeConsoleKey() override { return false; }
  void HoldLastScreen() override {}
  void SetWaitingForEnter(bool /*on*/) override { cues.push_back(now_); }
  void Cue(const GameEvent& /*event*/) override { cues.push_back(now_); }
  void CloseAt(std::int64_t micros) { closeAt_ = micros; }

  std::vector<std::int64_t> frames, cues;
  int idles = 0;

 private:
  std::int64_t now_;
  std::optional<std::int64_t> closeAt_;
};

// A game's frames as the recording holds them: the clock asked six times a
// frame, microseconds apart, one frame a tick; a cue after the fourth frame,
// and a shot's cue just before the seventh, in its wake-up.
struct PacedRun {
  RecordBytes calls;
  std::vector<std::int64_t> frameMoments;  // the recorded moment of each frame
  std::int64_t cueMoment = 0, shotMoment = 0;
};
constexpr std::int64_t kRecordedStart = 5000000;
constexpr int kPacedFrames = 10;

PacedRun RecordedFrames() {
  PacedRun run;
  CallLogWriter log;
  for (int frame = 0; frame < kPacedFrames; ++frame) {
    const std::int64_t tick = kRecordedStart + frame * test::kTickMicros;
    for (int ask = 0; ask < 6; ++ask) log.Now(tick + ask * 7);
    if (frame == 6) run.shotMoment = tick + 4 * 7;
    run.frameMoments.push_back(tick + 5 * 7);
    if (frame == 3) {
      log.Now(tick + 20000);
      run.cueMoment = tick + 20000;
    }
  }
  run.calls = log.Bytes();
  return run;
}

// Plays the recorded frames on `replay` as the game would.
void PlayFrames(ReplayHost& replay) {
  const Display display;
  for (int frame = 0; frame < kPacedFrames; ++frame) {
    for (int ask = 0; ask < 6; ++ask) {
      replay.NowMicros();
      if (frame == 6 && ask == 4) replay.Cue(GameEvent{GameCue::Shot, 0});
    }
    replay.Present(display.View());
    if (frame == 3) {
      replay.NowMicros();
      replay.SetWaitingForEnter(true);
    }
  }
}

// Watched, each frame and cue reaches the window as long after the first clock
// answer as it came in the recorded run, and the window idles once a frame,
// not once for every clock answer; a cue and the frame right after it share
// one wake-up.
TEST(RecordingHosts, AWatchedReplayShowsEachFrameAtItsRecordedMomentAndIdlesOnceAFrame) {
  const PacedRun run = RecordedFrames();
  const std::int64_t watchStart = 1000000;
  Watcher watch(watchStart);
  ReplayHost replay(run.calls, &watch);
  PlayFrames(replay);
  EXPECT_TRUE(replay.Finished());
  // Shown at the recorded moment, or at most a millisecond before it.
  const auto expectShownAt = [&](std::int64_t shown, std::int64_t recorded, const std::string& what) {
    EXPECT_LE(shown - watchStart, recorded - kRecordedStart) << what;
    EXPECT_GE(shown - watchStart, recorded - kRecordedStart - 1000) << what;
  };
  ASSERT_EQ(watch.frames.size(), run.frameMoments.size());
  for (std::size_t i = 0; i < watch.frames.size(); ++i)
    expectShownAt(watch.frames[i], run.frameMoments[i], "frame " + std::to_string(i));
  ASSERT_EQ(watch.cues.size(), 2u);
  expectShownAt(watch.cues[0], run.cueMoment, "the cue after the fourth frame");
  expectShownAt(watch.cues[1], run.shotMoment, "the shot's cue");
  // One for each frame after the first (the shot's cue takes the seventh's), and
  // one for the cue after the fourth.
  EXPECT_EQ(watch.idles, kPacedFrames);
  EXPECT_EQ(replay.FramesPresented(), static_cast<std::size_t>(kPacedFrames));
}

TEST(RecordingHosts, ClosingTheWatchingWindowStopsTheReplay) {
  const PacedRun run = RecordedFrames();
  Watcher watch(0);
  watch.CloseAt(run.frameMoments[2] - kRecordedStart - 1);
  ReplayHost replay(run.calls, &watch);
  EXPECT_THROW(PlayFrames(replay), ReplayStopped);
  EXPECT_EQ(watch.frames.size(), 2u) << "the frame due after the close is not shown";
}

Recording Sample() {
  Answers original;
  Recording r;
  r.calls = RecordedCalls(original);
  r.scoreFile = RecordBytes{1, 2, 3};
  r.dataDigest = 0x0123456789ABCDEFULL;
  r.exitCode = 255;
  r.screenHash = 0xFEDCBA9876543210ULL;
  return r;
}

TEST(RecordingFormat, AnEncodedRecordingComesBackWhole) {
  for (const bool withScores : {true, false}) {
    Recording r = Sample();
    if (!withScores) r.scoreFile.reset();
    r.goesOn = !withScores;  // a run cut after a result, and a whole one
    const DecodedRecording d = DecodeRecording(EncodeRecording(r));
    ASSERT_TRUE(d.recording) << d.error;
    EXPECT_EQ(d.recording->goesOn, r.goesOn);
    EXPECT_EQ(d.recording->scoreFile, r.scoreFile);
    EXPECT_EQ(d.recording->dataDigest, r.dataDigest);
    EXPECT_EQ(d.recording->exitCode, 255);
    EXPECT_EQ(d.recording->screenHash, r.screenHash);
    EXPECT_EQ(d.recording->calls, r.calls);
  }
}

// A recording with its checksum made right again after an edit.
RecordBytes Resealed(RecordBytes b) {
  const std::size_t at = b.size() - 8;
  const std::uint64_t sum = Fnv1a(std::span(b).first(at));
  for (int i = 0; i < 8; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));
  return b;
}

TEST(RecordingFormat, DamagedRecordingsAreRefusedWithTheirReason) {
  const RecordBytes good = EncodeRecording(Sample());
  struct Case {
    const char* name;
    RecordBytes bytes;
    const char* reason;
  };
  RecordBytes version = good, flags = good, flipped = good, badOp = Sample().calls;
  version[4] = 7;
  flags[6] = 4;  // 1 is the frames kept, 2 a run that goes on
  // A run that goes on is of version 3: version 2 knew no such flag.
  Recording oldRun = Sample();
  oldRun.cuesKept = false;
  oldRun.cues.clear();
  RecordBytes oldGoingOn = EncodeRecording(oldRun);
  oldGoingOn[6] = 2;
  flipped[good.size() / 2] ^= 0x40;
  RecordBytes keptFlag = good;
  keptFlag[6] = 1;
  badOp.push_back(99);
  Recording withBadOp = Sample();
  withBadOp.calls = badOp;
  Recording cutLog = Sample();
  cutLog.calls.pop_back();    // the last call's byte: the console key answer
  cutLog.calls.push_back(1);  // a clock reading without its number
  // Clock readings past any host's clock, or before its start: the game would
  // add to them past what its numbers hold.
  Recording lateClock = Sample(), earlyClock = Sample();
  const auto clockJump = [](RecordBytes calls, std::uint64_t zigzag) {
    calls.insert(calls.begin(), 1);  // kNow
    for (std::size_t at = 1;; ++at, zigzag >>= 7) {
      calls.insert(calls.begin() + static_cast<std::ptrdiff_t>(at),
                   static_cast<std::uint8_t>((zigzag & 0x7F) | (zigzag >= 0x80 ? 0x80 : 0)));
      if (zigzag < 0x80) break;
    }
    return calls;
  };
  lateClock.calls = clockJump(lateClock.calls, std::uint64_t{0x7FFFFFFFFFFFFFFF} << 1);
  earlyClock.calls = clockJump(earlyClock.calls, 1);  // -1
  const std::vector<Case> cases = {
      {"empty", {}, "not a Vostek recording"},
      {"another file", {'P', 'N', 'G', 0}, "not a Vostek recording"},
      {"the name only", {'V', 'R', 'E'}, "cut short"},
      {"the header cut", RecordBytes(good.begin(), good.begin() + 9), "cut short (9 bytes)"},
      {"the checksum cut", RecordBytes(good.begin(), good.end() - 1), "cut short"},
      {"a byte more",
       [&] {
         auto b = good;
         b.push_back(0);
         return b;
       }(),
       "bytes after its end"},
      {"another version", version, "format version 7; this game plays versions 2 to 3"},
      {"a changed byte", flipped, "checksum does not match"},
      {"unknown flags", Resealed(flags), "unknown flags"},
      {"a run of version 2 that goes on", Resealed(oldGoingOn), "unknown flags"},
      {"kept frames flagged but missing", Resealed(keptFlag), "its frames"},
      {"an unknown call", EncodeRecording(withBadOp), "an unknown call at call"},
      {"a call cut short", EncodeRecording(cutLog), "the call log ends"},
      {"a clock past its end", EncodeRecording(lateClock), "a time out of range at call 1"},
      {"a clock before its start", EncodeRecording(earlyClock), "a time out of range at call 1"},
  };
  for (const Case& c : cases) {
    const DecodedRecording d = DecodeRecording(c.bytes);
    EXPECT_FALSE(d.recording) << c.name;
    EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.name << ": " << d.error;
  }
}

// A log of `calls` empty polls (each a clock reading and no event) spread
// evenly over `seconds` of recorded time.
RecordBytes Polls(std::int64_t calls, std::int64_t seconds) {
  CallLogWriter log;
  for (std::int64_t i = 0; i < calls / 2; ++i) {
    log.Now(seconds * 1000000 * i / std::max<std::int64_t>(calls / 2 - 1, 1));
    log.Event(false, {});
  }
  return log.Bytes();
}

// The cap is a number of calls per recorded second, with the first ten seconds
// counted as spanned from the start; a log over it anywhere is refused as it is
// unpacked, with a message that says so.
TEST(RecordingFormat, ALogFasterThanAGameIsRefused) {
  static_assert(kMostCallsPerSecond == 8000 && kCallGraceSeconds == 10);
  const struct {
    const char* what;
    RecordBytes calls;
    bool refused;
  } cases[] = {
      {"a game's pace for three minutes", Polls(700 * 180, 180), false},
      {"a mouse-moving game's pace", Polls(4200 * 180, 180), false},
      {"just under the cap for a minute", Polls(8000 * 60 - 100, 60), false},
      {"just over the cap for a minute", Polls(8000 * 60 + 100, 60), true},
      {"the grace's calls at no time at all", Polls(80000, 0), false},
      {"more at no time at all", Polls(80002, 0), true},
      {"a million polls in one second of an hour's log",
       [] {
         RecordBytes calls = Polls(1000000, 1);
         const RecordBytes rest = Polls(700 * 3600, 3600);
         calls.insert(calls.end(), rest.begin(), rest.end());
         return calls;
       }(),
       true},
  };
  for (const auto& c : cases) {
    Recording r = Sample();
    r.calls = c.calls;
    const DecodedRecording d = DecodeRecording(EncodeRecording(r));
    EXPECT_EQ(!d.recording, c.refused) << c.what << ": " << d.error;
    if (c.refused) {
      EXPECT_NE(d.error.find("the recording asks for answers faster than a game does"), std::string::npos)
          << c.what << ": " << d.error;
      EXPECT_NE(d.error.find("at most 8000 a second"), std::string::npos) << c.what << ": " << d.error;
    }
  }
}

}  // namespace
}  // namespace vostek
