// The recording format and the two hosts at the recording's door: what a
// RecordingHost logs, a ReplayHost answers in the same order; a log that does
// not hold the call the game makes stops the replay; encoded recordings come
// back whole, and damaged ones are refused with their reason.

#include "backends/recording/recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backends/recording/call_pace.h"
#include "backends/recording/recording_host.h"
#include "backends/recording/replay_host.h"
#include "backends/scripted/scripted_host.h"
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
