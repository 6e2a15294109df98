// A game recorded while it plays: the run so far, cut as soon as each round's
// result is entered, replays exactly to its rounds so far, and the whole run
// holds the same plays again; a cut changed anywhere, or made anywhere else,
// is refused. A replay also knows each round's bonus, how long it lasted and
// its last frame, checked against what the recording itself shows (its cues,
// its kept frames).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backends/recording/frame_log_reader.h"
#include "backends/recording/recording_host.h"
#include "backends/scripted/scripted_host.h"
#include "program/recorded_run.h"
#include "program/run_recorder.h"
#include "tests/e2e/game_data_fixture.h"
#include "tests/support/scripted_player.h"
#include "tests/support/seeded_screens.h"

namespace vostek {
namespace {

namespace fs = std::filesystem;
const fs::path kStored = VOSTEK_REPLAYS_DIR;
constexpr int kRounds = 3;
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

ReplayOutcome Replayed(const Recording& r, const fs::path& folder) {
  const RecordBytes bytes = EncodeRecording(r);
  return ReplayRecording(bytes, [&] { return folder; });
}

// Plays kRounds rounds on `host`, each entered into the table: the game is
// the one `game` points to once it runs. The player leaves the ground targets
// to walk to the gun, so each round is short. `each` is called at every
// moment the game idles.
class RoundsPlayer {
 public:
  RoundsPlayer(ScriptedHost& host, Game* const& game, std::function<void(std::int64_t)> each = {})
      : host_(host), game_(game), each_(std::move(each)), player_(host, seen_, Options()) {
    host.SetAgent([this](std::int64_t now) { Act(now); });
    host.Press(2 * test::kSecond, HostKey::Enter);  // ends the title
  }

 private:
  static ScriptedPlayerOptions Options() {
    ScriptedPlayerOptions options;
    options.shootGround = false;
    options.missEvery = 3;
    return options;
  }
  void Act(std::int64_t now) {
    seen_ = game_->Tables().round;
    player_.Act(now);
    if (each_) each_(now);
    const Display& d = game_->GetDisplay();
    if (d.Mode() != DisplayMode::TextMode) {
      named_ = answered_ = false;
      return;
    }
    if (!named_ && test::Shows(d, "Indtast navn")) {
      named_ = true;
      host_.Type(now + test::kSecond, "Klip " + std::to_string(played_ + 1) + "\r");
    }
    if (!answered_ && test::Shows(d, "Vil du spille igen ?")) {
      answered_ = true;
      ++played_;
      host_.Press(now + test::kSecond, HostKey::Character, played_ < kRounds ? U'J' : U'N');
    }
  }
  ScriptedHost& host_;
  Game* const& game_;
  std::function<void(std::int64_t)> each_;
  RoundState seen_{};
  ScriptedPlayer player_;
  bool named_ = false, answered_ = false;
  int played_ = 0;
};

class RunCuts : public test::GameDataFolder {};

TEST_F(RunCuts, EachCutReplaysToItsRoundsAndTheWholeRunHoldsThemAgain) {
  ScriptedHost host(CivilDate{1999, 3, 4}, 10, 0, 0);
  host.SetTimeLimit(20 * 60 * test::kSecond);
  RunRecorder recorder(
      host, [this] { return folder_.Path(); }, false);
  EXPECT_FALSE(recorder.SoFar()) << "nothing entered yet";
  std::vector<Recording> cuts;
  recorder.OnCut([&] { cuts.push_back(*recorder.SoFar()); });
  Game* game = nullptr;
  const RoundsPlayer player(host, game);
  ASSERT_EQ(recorder.Play([&](Game& g) { game = &g; }), 0);
  ASSERT_EQ(cuts.size(), static_cast<std::size_t>(kRounds)) << "one cut for each result entered";
  EXPECT_EQ(recorder.Cuts(), static_cast<std::size_t>(kRounds));

  const ReplayOutcome whole = Replayed(recorder.Whole(), folder_.Path());
  ASSERT_EQ(whole.refusal, "");
  EXPECT_FALSE(whole.cut);
  ASSERT_EQ(whole.rounds.size(), static_cast<std::size_t>(kRounds));
  for (std::size_t k = 0; k < cuts.size(); ++k) {
    SCOPED_TRACE("cut " + std::to_string(k + 1));
    const RecordBytes bytes = EncodeRecording(cuts[k]);
    ASSERT_TRUE(DecodeRecording(bytes).recording);
    EXPECT_TRUE(DecodeRecording(bytes).recording->goesOn) << "the file says the run goes on";
    const ReplayOutcome o = Replayed(cuts[k], folder_.Path());
    ASSERT_EQ(o.refusal, "");
    EXPECT_TRUE(o.cut);
    ASSERT_EQ(o.rounds.size(), k + 1) << "the rounds so far";
    for (std::size_t i = 0; i <= k; ++i) {
      EXPECT_EQ(o.rounds[i].tableLine, whole.rounds[i].tableLine) << "round " << i + 1;
      EXPECT_EQ(o.rounds[i].tableLine.substr(0, 6), "Klip " + std::to_string(i + 1));
      EXPECT_EQ(o.rounds[i].play, whole.rounds[i].play) << "round " << i + 1 << " is the same play";
    }
  }
}

// A cut as the web page takes it, changed in one way each.
TEST_F(RunCuts, ACutIsProvenOnlyAsItWasCut) {
  ScriptedHost host(CivilDate{1999, 3, 4}, 10, 0, 0);
  host.SetTimeLimit(20 * 60 * test::kSecond);
  RecordingHost recorder(host);
  const Recording start = RecordingStart(folder_.Path());
  Game game(recorder, folder_.Path(), false);
  Game* const playing = &game;
  std::optional<RunCut> midRound;
  // Four seconds into the second round's play, where no result was just entered.
  std::optional<std::int64_t> secondRound;
  const RoundsPlayer player(host, playing, [&](std::int64_t now) {
    if (!recorder.LastCut() || recorder.LastCut()->number != 1 || midRound) return;
    if (game.GetDisplay().Mode() != DisplayMode::GraphicsMode256) return;
    if (!secondRound) secondRound = now;
    if (now < *secondRound + 4 * test::kSecond) return;
    midRound = RunCut{0,
                      recorder.Log().Bytes().size(),
                      recorder.FrameHashes().size(),
                      recorder.Cues().size(),
                      recorder.ConsoleHash(),
                      recorder.LastFrame().Hash()};
  });
  ASSERT_EQ(game.Run(), 0);
  ASSERT_TRUE(recorder.LastCut());
  ASSERT_TRUE(midRound);
  const Recording whole = [&] {
    Recording r = start;
    FinishRecording(r, recorder, 0, folder_.Path());
    return r;
  }();
  const Recording last = CutRecording(start, recorder, *recorder.LastCut());
  ASSERT_EQ(Replayed(last, folder_.Path()).refusal, "");
  ASSERT_FALSE(last.cues.empty());

  // The offset of the log's last call.
  std::size_t lastCall = 0;
  {
    CallLogReader reader(last.calls);
    for (std::size_t at = 0; reader.Skip(); at = reader.Position()) lastCall = at;
  }
  const struct {
    const char* what;
    std::function<void(Recording&)> change;
    const char* said;
  } cases[] = {
      {"its last call left out", [&](Recording& r) { r.calls.resize(lastCall); }, "ends before the game does"},
      {"a call more", [](Recording& r) { r.calls.push_back(3); }, "asks for something other"},
      {"its last frame left out", [](Recording& r) { r.frameHashes.pop_back(); }, "frame"},
      {"its last cue left out", [](Recording& r) { r.cues.pop_back(); }, "cue"},
      {"not said to go on", [](Recording& r) { r.goesOn = false; }, "ends before the game does"},
      {"another output", [](Recording& r) { r.consoleHash ^= 1; }, "another output"},
      {"cut in the middle of a round", [&](Recording& r) { r = CutRecording(start, recorder, *midRound); },
       "ends before the game does"},
      {"the whole run's calls, cut where it was", [&](Recording& r) { r.calls = whole.calls; }, "frame"},
  };
  for (const auto& c : cases) {
    Recording r = last;
    c.change(r);
    const ReplayOutcome o = Replayed(r, folder_.Path());
    EXPECT_NE(o.refusal.find(c.said), std::string::npos) << c.what << ": " << o.refusal;
  }
  // A run of the version before the cues knew no cut.
  Recording old = last;
  old.cuesKept = false;
  old.cues.clear();
  EXPECT_EQ(DecodeRecording(EncodeRecording(old)).error, "the recording is damaged (unknown flags)");
}

// The stored runs keep their frames and their cues: the round's last frame is
// the one presented after the cue that ended it, and the bonus one cue a point.
TEST_F(RunCuts, AReplayKnowsEachRoundsBonusLengthAndLastFrame) {
  const struct {
    const char* run;
    GameCue end;
  } runs[] = {{"bonus.vrec", GameCue::TimeUp}, {"catch.vrec", GameCue::Caught}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.run);
    const Recording r = test::StoredRecording(kStored / run.run);
    const RecordBytes bytes = EncodeRecording(r);
    const ReplayOutcome o = ReplayRecording(
        bytes, [this] { return folder_.Path(); }, nullptr, {}, 1);
    ASSERT_EQ(o.refusal, "");
    ASSERT_EQ(o.rounds.size(), 1u);
    const ReplayedRound& round = o.rounds[0];
    int bonusSteps = 0;
    std::optional<std::uint32_t> endFrame;
    for (const CueMark& m : r.cues) {
      if (m.event.cue == GameCue::BonusStep) ++bonusSteps;
      if (m.event.cue == run.end && !endFrame) endFrame = m.frame;
    }
    EXPECT_EQ(round.bonus, bonusSteps);
    EXPECT_EQ(round.bonus, LineScore(round.tableLine) - round.score);
    // The game counts whole seconds from the second its countdown began in.
    const double seconds = round.ticks / kTicksPerSecond;
    const double counted = round.remainingSeconds < 0 ? 180 : 179 - round.remainingSeconds;
    EXPECT_LE(std::abs(seconds - counted), 1.0) << seconds << " s played, the game counted " << counted;
    // The frame presented just after the cue that ended the round is its
    // last: the catch is shown while the frame waits for its tick, the time's
    // 0:00 while the round waits for Enter; nothing is presented after.
    ASSERT_TRUE(endFrame);
    ScreenCopy kept;
    ASSERT_TRUE(FrameFromLog(r.frames, *endFrame, kept));
    EXPECT_EQ(o.picture.Hash(), kept.Hash()) << "frame " << *endFrame + 1;

    EXPECT_EQ(o.picture.View().mode, DisplayMode::GraphicsMode256);
  }
}

}  // namespace
}  // namespace vostek
