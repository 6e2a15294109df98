// The in-process replay's processor time for a folder of runs (the hall's load
// runs, bench/hall_load.sh): each replayed once as a replay child replays it
// (decoded, its data files copied, every frame's hash checked, its rounds'
// identities made), and the processor time of each taken. Prints the median
// and the spread per run. The hall's efficiency is measured against it.
// Usage: replay_runs DATA_DIR RUNS_DIR COUNT
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program/recorded_run.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: replay_runs DATA_DIR RUNS_DIR COUNT\n");
    return 2;
  }
  const std::filesystem::path runs = argv[2];
  const vostek::FolderFinder data = [folder = std::filesystem::path(argv[1])] { return folder; };
  const int count = std::atoi(argv[3]);
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    std::ifstream in(runs / ("run-" + std::to_string(i) + ".vrec"), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double start = CpuSeconds();
    const vostek::ReplayOutcome outcome = vostek::ReplayRecording(bytes, data);
    ms.push_back((CpuSeconds() - start) * 1000);
    if (!outcome.refusal.empty()) {
      std::fprintf(stderr, "replay_runs: run-%d: %s\n", i, outcome.refusal.c_str());
      return 1;
    }
  }
  std::sort(ms.begin(), ms.end());
  std::printf("in-process replay: %.2f ms of CPU a run (median of %d; min %.2f, max %.2f)\n", ms[ms.size() / 2], count,
              ms.front(), ms.back());
  return 0;
}
