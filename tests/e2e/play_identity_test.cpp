// A round's identity is what was played: the stored round with a catch, played
// again from the keys of its recording, keeps its identity through everything
// that leaves the play alone (the file packed otherwise, its frames kept, extra
// empty polls and clock answers moved within their ticks, another name typed
// after the round, another day), and loses it when a key moves by one tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/recording/recording_host.h"
#include "program/recorded_run.h"
#include "tests/e2e/game_data_fixture.h"
#include "tests/support/files.h"

namespace vostek {
namespace {

namespace fs = std::filesystem;
const fs::path kStored = VOSTEK_REPLAYS_DIR "/catch.vrec";
constexpr std::int64_t kTickMicros = 54925;

// A key as a recorded run took it: at the moment of the poll that took it,
// after `pollsBefore` polls at that same moment had found nothing.
struct Timed {
  std::int64_t micros;
  int pollsBefore;
  HostEvent event;
};

// What a script needs to play a recorded run again: its start and its keys.
struct Script {
  LocalTime start;
  std::vector<Timed> events;
};

Script ScriptOf(const Recording& r) {
  Script script;
  CallLogReader log(r.calls);
  std::int64_t now = -1;
  int polls = 0;
  bool started = false;
  for (;;) {
    switch (log.Next()) {
      case CallLogReader::Call::None:
        return script;
      case CallLogReader::Call::Now: {
        const std::int64_t t = log.Now();
        if (t != now) polls = 0;
        now = t;
        break;
      }
      case CallLogReader::Call::Local: {
        const LocalTime t = log.Local();
        if (!started) script.start = t;
        started = true;
        break;
      }
      case CallLogReader::Call::Event: {
        HostEvent e;
        if (log.Event(e))
          script.events.push_back({now, polls, e});
        else
          ++polls;
        break;
      }
      case CallLogReader::Call::Interactive:
        log.Interactive();
        break;
      case CallLogReader::Call::ConsoleKey:
        log.ConsoleKey();
        break;
    }
  }
}

// Plays a script on a virtual clock, as the scripted host does: idling jumps to
// the next key. Dawdling, it wakes the game halfway to every third moment it
// idles until: an empty poll more, clock answers inside the same tick, and
// nothing else different.
class ScriptHost : public Host {
 public:
  ScriptHost(const Script& script, bool dawdle, CivilDate date, std::int64_t laterInTheDay)
      : script_(script), dawdle_(dawdle), date_(date), laterInTheDay_(laterInTheDay) {}
  std::int64_t NowMicros() override { return now_; }
  LocalTime LocalNow() override {
    LocalTime t = script_.start;
    t.date = date_;
    t.microsSinceMidnight += laterInTheDay_;
    return t;
  }
  bool NextEvent(HostEvent& event) override {
    const Timed* next = next_ < script_.events.size() ? &script_.events[next_] : nullptr;
    if (next != nullptr && next->micros <= now_ && (next->micros < now_ || pollsNow_ >= next->pollsBefore)) {
      event = next->event;
      ++next_;
      return true;
    }
    ++pollsNow_;
    return false;
  }
  void IdleUntil(std::int64_t micros) override {
    if (next_ < script_.events.size()) micros = std::min(micros, std::max(now_, script_.events[next_].micros));
    if (dawdle_ && ++idles_ % 3 == 0 && micros - now_ > 2) micros = now_ + (micros - now_) / 2;
    if (micros > now_) pollsNow_ = 0;
    now_ = std::max(now_, micros);
    if (now_ > kLimit) throw std::runtime_error("the script ran out");
  }
  void Present(const FrameView& /*frame*/) override {}
  void WriteConsole(std::string_view /*text*/) override {}
  bool ConsoleInteractive() override { return false; }
  bool TakeConsoleKey() override { return false; }
  void HoldLastScreen() override {}

 private:
  static constexpr std::int64_t kLimit = 3600LL * 1000000;
  const Script& script_;
  bool dawdle_;
  CivilDate date_;
  std::int64_t laterInTheDay_;
  std::int64_t now_ = 0;
  std::size_t next_ = 0;
  int pollsNow_ = 0;
  int idles_ = 0;
};

// Plays `script` in a fresh copy of the data with the recorded score file, on
// `date` (the script's own when not given), `laterInTheDay` microseconds later in
// the day than it was; the recording, its frames kept when asked.
RecordBytes PlayScript(const Script& script, const Recording& stored, bool dawdle, bool keepFrames,
                       std::optional<CivilDate> date = std::nullopt, std::int64_t laterInTheDay = 0) {
  const test::TempFolder folder;
  test::CopyDataFiles(test::kGameDataDir, folder.Path());
  if (stored.scoreFile) test::WriteBytes(folder.Path() / kScoreFileName, *stored.scoreFile);
  ScriptHost host(script, dawdle, date.value_or(script.start.date), laterInTheDay);
  RecordingHost recorder(host, keepFrames);
  Recording recording = RecordingStart(folder.Path());
  const int code = Game(recorder, folder.Path(), false).Run();
  FinishRecording(recording, recorder, code, folder.Path());
  if (keepFrames) recording.frames = recorder.TakeFrames();
  return EncodeRecording(recording);
}

struct Replayed {
  std::vector<ReplayedRound> rounds;
  RecordBytes calls;
};

Replayed Replay(const RecordBytes& bytes) {
  const ReplayOutcome o = ReplayRecording(bytes, [] { return test::kGameDataDir; });
  EXPECT_EQ(o.refusal, "");
  return {o.rounds, o.recording.calls};
}

class PlayIdentityTest : public test::GameDataFolder {};

TEST_F(PlayIdentityTest, TheSamePlayInOtherBytesIsTheSamePlay) {
  const RecordBytes storedBytes = test::ReadBytes(kStored);
  const Recording stored = test::StoredRecording(kStored);
  const Replayed original = Replay(storedBytes);
  ASSERT_EQ(original.rounds.size(), 1u);
  const std::string& play = original.rounds[0].play;
  ASSERT_EQ(play.size(), 64u);
  EXPECT_TRUE(std::all_of(play.begin(), play.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));

  const Script script = ScriptOf(stored);
  ASSERT_FALSE(script.events.empty());
  // Played again from its keys, the run is the stored one call for call.
  EXPECT_EQ(Replay(PlayScript(script, stored, false, false)).calls, stored.calls) << "the script holds the whole run";

  Script renamed = script;
  for (Timed& t : renamed.events) {
    if (t.event.type == HostEvent::Type::Text && t.event.character == U'a') t.event.character = U'o';
  }
  Recording framesDropped = stored;
  framesDropped.frames.clear();
  // A letter pressed in the middle of the round, which the round reads and ignores.
  Script letter = script;
  {
    const auto shot = std::find_if(letter.events.begin(), letter.events.end(), [](const Timed& t) {
      return t.event.type == HostEvent::Type::Text && t.event.character == U' ';
    });
    const std::int64_t at = shot->micros - 3 * kTickMicros;
    const Timed z[] = {{at, 0, {HostEvent::Type::KeyDown, HostKey::Character, 990, false, 0}},
                       {at, 0, {HostEvent::Type::Text, HostKey::Unknown, 0, false, U'z'}},
                       {at + kTickMicros, 0, {HostEvent::Type::KeyUp, HostKey::Character, 990, false, 0}}};
    letter.events.insert(letter.events.end(), std::begin(z), std::end(z));
    std::stable_sort(letter.events.begin(), letter.events.end(),
                     [](const Timed& a, const Timed& b) { return a.micros < b.micros; });
  }

  const struct {
    const char* what;
    RecordBytes bytes;
    bool callsDiffer;
  } same[] = {
      {"its call log packed at zlib's level 1", EncodeRecording(stored, 1), false},
      {"without its frames", EncodeRecording(framesDropped), false},
      {"played again with extra empty polls and clock answers moved within their ticks",
       PlayScript(script, stored, true, false), true},
      {"the same, its frames kept", PlayScript(script, stored, true, true), true},
      {"another name typed after the round", PlayScript(renamed, stored, false, false), true},
      {"played on another day", PlayScript(script, stored, false, false, CivilDate{2003, 6, 5}), true},
      {"played at another time of day", PlayScript(script, stored, false, false, std::nullopt, 3600LL * 1000000), true},
      {"with a letter the round ignores", PlayScript(letter, stored, false, false), true},
  };
  for (const auto& s : same) {
    ASSERT_NE(s.bytes, storedBytes) << s.what << ": other bytes";
    const Replayed r = Replay(s.bytes);
    ASSERT_EQ(r.rounds.size(), 1u) << s.what;
    EXPECT_EQ(r.rounds[0].play, play) << s.what;
    EXPECT_EQ(r.rounds[0].score, original.rounds[0].score) << s.what;
    EXPECT_EQ(r.calls != stored.calls, s.callsDiffer) << s.what;
  }
  EXPECT_NE(Replay(PlayScript(renamed, stored, false, false)).rounds[0].tableLine, original.rounds[0].tableLine)
      << "the name is in the table line, not in the play";
}

TEST_F(PlayIdentityTest, AKeyATickLaterIsAnotherPlay) {
  const Recording stored = test::StoredRecording(kStored);
  const std::string play = Replay(test::ReadBytes(kStored)).rounds.at(0).play;
  const Script script = ScriptOf(stored);
  // The first shot: its press, its character and its release, one tick later.
  const auto shot = std::find_if(script.events.begin(), script.events.end(), [](const Timed& t) {
    return t.event.type == HostEvent::Type::Text && t.event.character == U' ';
  });
  ASSERT_NE(shot, script.events.end());
  const std::int64_t at = shot->micros;
  Script later = script;
  for (Timed& t : later.events) {
    if (t.micros >= at && t.micros < at + kTickMicros / 2) t.micros += kTickMicros;
  }
  std::stable_sort(later.events.begin(), later.events.end(),
                   [](const Timed& a, const Timed& b) { return a.micros < b.micros; });
  const Replayed r = Replay(PlayScript(later, stored, false, false));
  ASSERT_EQ(r.rounds.size(), 1u);
  EXPECT_NE(r.rounds[0].play, play);
}

}  // namespace
}  // namespace vostek
