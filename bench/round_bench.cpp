// A whole three-minute round played by the scripted player on the scripted
// backend: set-up, about 3280 frames and the final Enter, per iteration.
// Uses the generated game data when it has been built, else synthetic sprites.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/data_files.h"
#include "round/play_round.h"
#include "round/round_clock.h"
#include "tests/round/synthetic_round.h"
#include "tests/support/rig.h"
#include "tests/support/scripted_player.h"

namespace vostek {
namespace {

// The gun table and the sprite store are shared by the iterations; the rig, the round state and
// the player are made anew inside the timed loop, so their set-up is part of the measured time.
void PlayWholeRound(benchmark::State& bench, const std::filesystem::path& folder) {
  GunTable gun{};
  test::FillGun(gun);
  SpriteStore store{};
  std::int64_t frames = 0;
  for (auto _ : bench) {
    test::Rig rig(test::kRoundStart.WithTimeLimit(400 * test::kSecond), folder);
    RoundState state{};
    // The player holds on to the same state that PlayRound works on below, so the two must be
    // given one object.
    ScriptedPlayer player(rig.host, state);
    rig.display.SetScreenMode(DisplayMode::GraphicsMode256);
    PlayRound(rig.platform, store, gun, state);
    if (state.remainingSeconds != kTimeUp) bench.SkipWithError("the round did not run its full time");
    benchmark::DoNotOptimize(state.score);
    // Exactly n ticks give n, and one microsecond more gives n + 1.
    frames += (rig.Now() + test::kTickMicros - 1) / test::kTickMicros;  // ticks, rounded up
    // These three are overwritten by each iteration, so the report shows the last round's values.
    bench.counters["score"] = state.score;
    bench.counters["shots"] = state.shots;
    bench.counters["hits"] = state.hits;
  }
  // The sum over the iterations is divided by their number, which gives the frames of one round.
  bench.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

void BM_WholeRoundSynthetic(benchmark::State& bench) {
  test::TempFolder folder;
  // These sprites serve only to write the files; PlayWholeRound starts with an empty store of its
  // own.
  SpriteStore sprites{};
  test::BuildSprites(sprites);
  if (!test::WriteRoundFiles(folder.Path(), sprites, test::TestPalette())) {
    bench.SkipWithError("cannot write the round's files");
    return;
  }
  PlayWholeRound(bench, folder.Path());
}
BENCHMARK(BM_WholeRoundSynthetic)->Unit(benchmark::kMillisecond);

#ifdef VOSTEK_GAME_DATA_DIR
void BM_WholeRoundGameData(benchmark::State& bench) {
  const std::filesystem::path folder(VOSTEK_GAME_DATA_DIR);
  if (!std::filesystem::exists(folder / kRoundSpriteFile) || !std::filesystem::exists(folder / kRoundPaletteFile)) {
    bench.SkipWithError("the game data has not been built");
    return;
  }
  PlayWholeRound(bench, folder);
}
BENCHMARK(BM_WholeRoundGameData)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace vostek

BENCHMARK_MAIN();
