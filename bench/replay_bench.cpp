// A stored recording of a whole three-minute round (tests/replays/bonus.vrec)
// replayed headless against the generated game data, as the hall and --replay
// do: the call log decoded, the data files copied, every frame's hash checked
// against the recorded chain, and the score file and the output compared.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "program/recorded_run.h"

namespace vostek {
namespace {

void BM_ReplayWholeRound(benchmark::State& bench) {
  std::ifstream in(std::filesystem::path(VOSTEK_REPLAYS_DIR) / "bonus.vrec", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t frames = 0;
  for (auto _ : bench) {
    const ReplayOutcome outcome = ReplayRecording(bytes, [] { return std::filesystem::path(VOSTEK_GAME_DATA_DIR); });
    if (!outcome.refusal.empty()) {
      bench.SkipWithError(outcome.refusal.c_str());
      return;
    }
    frames = outcome.recording.frameHashes.size();
    benchmark::DoNotOptimize(outcome.finalScreenHash);
  }
  bench.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_ReplayWholeRound)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vostek

BENCHMARK_MAIN();
