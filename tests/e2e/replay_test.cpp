// Replays that must not pass for the recorded run: the stored recording of a
// round with a catch, changed so that the game would run otherwise than it was
// recorded (calls missing or left over, another start or another ending). Each
// is refused with exit code 2 and says that the replay went another way.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "program/recorded_run.h"
#include "tests/e2e/game_data_fixture.h"
#include "tests/support/files.h"

namespace vostek {
namespace {

const std::filesystem::path kStored = VOSTEK_REPLAYS_DIR "/catch.vrec";

Recording Stored() { return test::StoredRecording(kStored); }

// The log's first `calls` calls.
RecordBytes FirstCalls(const RecordBytes& log, std::size_t calls) {
  CallLogReader reader(log);
  while (reader.Calls() < calls && reader.Skip()) {
  }
  return RecordBytes(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(reader.Position()));
}

std::size_t CallCount(const RecordBytes& log) {
  CallLogReader reader(log);
  while (reader.Skip()) {
  }
  return reader.Calls();
}

CueMark& FirstCue(Recording& r, GameCue cue) {
  for (CueMark& m : r.cues)
    if (m.event.cue == cue) return m;
  throw std::runtime_error("the stored run has no such cue");
}

class ReplayRefusal : public test::GameDataFolder {
 protected:
  // Replays `r`; gives the exit code and what was said on standard error.
  int Play(const Recording& r, std::string& said) {
    std::string out;
    return GameDataFolder::Play(r, said, out);
  }
};

TEST_F(ReplayRefusal, TheStoredRecordingItselfReplays) {
  std::string said;
  EXPECT_EQ(Play(Stored(), said), 0) << said;
}

// A run recorded before the cues (Vostek 1.1) replays without their check.
TEST_F(ReplayRefusal, ARunWithoutCuesReplaysUnchecked) {
  Recording r = Stored();
  r.cues.clear();
  r.cuesKept = false;
  const RecordBytes bytes = EncodeRecording(r);
  EXPECT_EQ(bytes[4], kOldestRecordingVersion);
  std::string said;
  EXPECT_EQ(Play(r, said), 0) << said;
}

TEST_F(ReplayRefusal, ARunThatGoesOtherwiseIsRefused) {
  struct Case {
    const char* name;
    std::function<void(Recording&)> change;
    const char* reason;
  };
  const Case cases[] = {
      {"the last hundred calls missing", [](Recording& r) { r.calls = FirstCalls(r.calls, CallCount(r.calls) - 100); },
       "ends before the game does"},
      {"a call left over", [](Recording& r) { r.calls.push_back(3); }, "the game ended before the recording"},
      {"another exit code", [](Recording& r) { r.exitCode = 255; }, "another exit code"},
      {"another final screen", [](Recording& r) { r.screenHash ^= 1; }, "another final screen"},
      {"another score file at the start", [](Recording& r) { r.scoreFile.reset(); }, "went another way"},
      {"another ending of the score file", [](Recording& r) { r.scoreHash ^= 1; }, "another score file"},
      {"other output", [](Recording& r) { r.consoleHash ^= 1; }, "another output"},
      // The cues are checked as the frames are: one changed, one the game gives
      // that the recording lacks, one the recording holds that never comes.
      {"a hit of another kind", [](Recording& r) { FirstCue(r, GameCue::Hit).event.kind ^= 3; },
       "differs: the recorded run gave a hit after frame"},
      {"a cue missing", [](Recording& r) { r.cues.erase(r.cues.begin() + 3); }, "differs: the recorded run gave"},
      {"a cue too many", [](Recording& r) { r.cues.push_back(r.cues.back()); },
       "differs: the recorded run gave the farewell"},
      {"a cue after another frame", [](Recording& r) { ++FirstCue(r, GameCue::Shot).frame; },
       "differs: the recorded run gave a shot"},
  };
  for (const Case& c : cases) {
    Recording r = Stored();
    c.change(r);
    std::string said;
    EXPECT_EQ(Play(r, said), 2) << c.name;
    EXPECT_NE(said.find(c.reason), std::string::npos) << c.name << ": " << said;
  }
}

}  // namespace
}  // namespace vostek
