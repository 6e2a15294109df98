// A recording replayed REPEATS times in one process, headless, as `vostek
// --replay` replays it (every frame's hash checked), with the data files of
// the working folder: so that the replay's own work, without a process's
// start, is the difference between two repeat counts timed side by side
// (bench/load_cost.sh).
//   replay_work FILE REPEATS

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "program/recorded_run.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: replay_work FILE REPEATS\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int repeats = std::atoi(argv[2]);
  for (int i = 0; i < repeats; ++i) {
    const vostek::ReplayOutcome outcome =
        vostek::ReplayRecording(bytes, [] { return std::filesystem::current_path(); });
    if (!outcome.refusal.empty()) {
      std::fprintf(stderr, "replay_work: %s: %s\n", argv[1], outcome.refusal.c_str());
      return 1;
    }
  }
  return 0;
}
