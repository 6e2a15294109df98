// Whole games on the scripted backend behind the pause: a round suspended for
// ten seconds of host time ends at the same game moment and in the same state
// as one never suspended; a recorded run with the help card, pauses and a lost
// focus replays exactly; the Enter cue shows only while the game waits for Enter.

#include <gtest/gtest.h>

#include <optional>

#include "backends/overlay/pausing_host.h"
#include "backends/scripted/scripted_host.h"
#include "flow/game_cycle.h"
#include "program/recorded_run.h"
#include "tests/support/files.h"

namespace vostek {
namespace {

constexpr std::int64_t kMs = 1000, kSecond = 1000000;
const std::filesystem::path kDataDir = VOSTEK_GAME_DATA_DIR;

// How a round ended, as the game and the host saw it.
struct RoundEnd {
  std::int64_t gameMicros = 0, hostMicros = 0;
  int score = 0, hits = 0, shots = 0, remaining = 0, caught = 0, rating = 0;
  int presents = 0;
};

class PausedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kDataFileNames)
      if (!std::filesystem::exists(kDataDir / name)) GTEST_SKIP() << "no game data in " << kDataDir;
    for (const char* name : kDataFileNames) std::filesystem::copy_file(kDataDir / name, folder_.Path() / name);
  }
  // Enter after the title, a few shots, no turning: the ground targets walk to
  // the gun and the round waits for Enter, which comes at game time 40 s; the
  // window closes at 50 s. With `pauseAt`, F1 at that game moment and a key ten
  // seconds of host time later; every later key as much later in host time.
  RoundEnd Play(std::optional<std::int64_t> pauseAt) {
    ScriptedHost host{CivilDate{1997, 12, 24}, 20, 0, 0};
    const auto at = [&](std::int64_t game) { return pauseAt && game > *pauseAt ? game + 10 * kSecond : game; };
    host.Press(at(5 * kSecond), HostKey::Enter);
    for (std::int64_t t = 8 * kSecond; t < 14 * kSecond; t += 700 * kMs) host.Press(at(t), HostKey::Character, U' ');
    if (pauseAt) {
      host.Press(*pauseAt, HostKey::F1);
      host.Press(*pauseAt + 10 * kSecond, HostKey::Character, U'x');
    }
    host.Press(at(40 * kSecond), HostKey::Enter);
    host.Quit(at(50 * kSecond));
    PausingHost pausing(host, PauseOptions{});
    Game game(pausing, folder_.Path(), false);
    RoundEnd end;
    game.OnRoundEnd([&](const RoundState& s) {
      end = {pausing.NowMicros(), host.Now(), s.score,     s.hits,         s.shots,
             s.remainingSeconds,  s.caught,   s.runRating, host.Presents()};
    });
    EXPECT_EQ(game.Run(), 0);
    return end;
  }
  test::TempFolder folder_;
};

TEST_F(PausedGame, ARoundPausedForTenSecondsEndsAtTheSameTick) {
  const RoundEnd plain = Play(std::nullopt);
  const RoundEnd paused = Play(10 * kSecond + 300 * kMs);
  ASSERT_EQ(plain.caught, 1);  // the round ended by a catch, after its wait for Enter
  EXPECT_GT(plain.shots, 0);
  EXPECT_EQ(paused.gameMicros, plain.gameMicros);
  EXPECT_EQ(paused.hostMicros, plain.hostMicros + 10 * kSecond);
  EXPECT_EQ(paused.score, plain.score);
  EXPECT_EQ(paused.hits, plain.hits);
  EXPECT_EQ(paused.shots, plain.shots);
  EXPECT_EQ(paused.remaining, plain.remaining);
  EXPECT_EQ(paused.rating, plain.rating);
  EXPECT_EQ(paused.presents, plain.presents);  // not one frame more or less
}

TEST_F(PausedGame, TheEnterCueShowsOnlyWhileTheGameWaitsForEnter) {
  ScriptedHost host{CivilDate{1997, 12, 24}, 20, 0, 0};
  host.Press(5 * kSecond, HostKey::Enter);
  host.Press(40 * kSecond, HostKey::Enter);
  host.Quit(50 * kSecond);
  PauseOptions options;
  options.enterCueDelayMicros = 2 * kSecond;
  PausingHost pausing(host, options);
  Game game(pausing, folder_.Path(), false);
  std::int64_t roundEnd = 0;
  game.OnRoundEnd([&](const RoundState&) { roundEnd = host.Now(); });
  ASSERT_EQ(game.Run(), 0);
  // The waits: the catch's (which ended with the Enter at 40 s); the title shows
  // its own prompt and tells the host nothing.
  const auto& waits = host.EnterWaits();
  ASSERT_GE(waits.size(), 2u);
  EXPECT_TRUE(waits[0].waiting);
  EXPECT_GT(waits[0].micros, 10 * kSecond);
  EXPECT_EQ(waits[1].micros, 40 * kSecond);
  EXPECT_LE(waits[1].micros, roundEnd);
  int cues = 0, catchCues = 0;
  for (const ScriptedHost::Shown& shown : host.Overlays()) {
    if (!shown.overlay.enterCue) continue;
    ++cues;
    // Shown the delay after a wait began, and that wait had not ended.
    std::optional<std::int64_t> began;
    for (const ScriptedHost::Wait& w : waits) {
      if (w.micros > shown.micros) break;
      began = w.waiting ? std::optional<std::int64_t>(w.micros) : std::nullopt;
    }
    ASSERT_TRUE(began) << "a cue at " << shown.micros << " outside every wait";
    EXPECT_EQ(shown.micros - *began, 2 * kSecond);
    catchCues += *began == waits[0].micros;
  }
  EXPECT_EQ(catchCues, 1);
  EXPECT_EQ(cues, 1);
  EXPECT_FALSE(host.Overlays().back().overlay.enterCue);
}

TEST_F(PausedGame, ARecordedRunWithPausesReplaysExactly) {
  ScriptedHost host{CivilDate{1997, 12, 24}, 20, 0, 0};
  host.Press(2 * kSecond, HostKey::Character, U'k');  // puts the first start's help card away
  host.Press(6 * kSecond, HostKey::Enter);
  host.Press(10 * kSecond, HostKey::Left, 0, 3 * kSecond);  // held across a pause
  host.Press(11 * kSecond, HostKey::Pause);
  host.Press(12 * kSecond, HostKey::Character, U'p');
  for (int i = 0; i < 20; ++i) {
    host.At(14 * kSecond + i * 20 * kMs, HostEvent{HostEvent::Type::FocusLost, HostKey::Unknown, 0, false, 0});
    host.At(14 * kSecond + i * 20 * kMs + 10 * kMs,
            HostEvent{HostEvent::Type::FocusGained, HostKey::Unknown, 0, false, 0});
  }
  host.Press(16 * kSecond, HostKey::Character, U' ');  // goes on from the lost focus: no shot
  host.Press(17 * kSecond, HostKey::Character, U' ');
  host.Press(18 * kSecond, HostKey::F1);
  host.Press(21 * kSecond, HostKey::Escape);
  for (std::int64_t t = 30 * kSecond; t < 60 * kSecond; t += 5 * kSecond) host.Press(t, HostKey::Enter);
  host.Quit(70 * kSecond);
  PauseOptions options;
  options.helpAtStart = true;
  PausingHost pausing(host, options);
  const auto file = folder_.Path() / "paused.vrec";
  std::filesystem::path folder = folder_.Path();
  EXPECT_EQ(PlayRecorded(
                pausing, [folder] { return folder; }, file, false),
            0);
  EXPECT_GT(pausing.SuspendedMicros(), 5 * kSecond);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = Replay({file, [folder] { return folder; }, false, nullptr});
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0) << said << out;
  EXPECT_EQ(said, "");
}

}  // namespace
}  // namespace vostek
