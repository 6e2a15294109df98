#pragma once
// A submitted run replayed where it can do no harm, and what the replay
// answers: the limits every replay child runs under, the answer's rounds, and
// the answer as bytes as it passes from the child to its worker and from the
// worker to the hall. Where the child runs is hall/replay_jail.h; the workers
// that run them, hall/replay_workers.h.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vostek::hall {

// The data files by name, read once when a worker starts.
using DataFiles = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
// Reads every data file of the game from `folder`; empty `error` when all were there.
DataFiles ReadDataFiles(const std::filesystem::path& folder, std::string& error);

// The hall's limits for each replay, in force unless its settings say otherwise.
struct ReplayLimits {
  int cpuSeconds = 5;                        // processor time of the child
  std::uint64_t memoryBytes = 512ull << 20;  // its address space
  int wallSeconds = 10;                      // then it is killed
  // Namespaces of its own; false (for tests) takes the way a worker running as
  // root takes where namespaces are refused: a folder on disk, the user nobody.
  bool userNamespace = true;
};

struct ConfinedRound {
  int score = 0;
  std::string tableLine;  // 43 bytes, empty when the round earned no place in the run's table
  // What was played in the round (program/play_identity.h): 64 lowercase
  // hexadecimal digits, the same for the same play whatever the recording's bytes.
  std::string play;
};

struct ConfinedReplay {
  enum class Kind {
    Replayed,  // exact; `rounds` holds every round
    Refused,   // not exact or not a recording; `message` says why
    Failed,    // the hall could not replay it (no confinement, a worker lost); `message` says why
  } kind = Kind::Failed;
  std::string message;
  std::vector<ConfinedRound> rounds;
};

class ReplayJail;

// Replays `recording` in a confined child of this worker's jail, waiting for
// its answer as long as the jail's limits allow.
ConfinedReplay ReplayInJail(ReplayJail& jail, std::span<const std::uint8_t> recording, const ReplayLimits& limits);

// The same from a process with no jail of its own: a worker is forked for this
// one replay, with its jail under `scratchRoot` (removed afterwards).
ConfinedReplay ReplayConfined(std::span<const std::uint8_t> recording, const DataFiles& data,
                              const std::filesystem::path& scratchRoot, const ReplayLimits& limits);

// The answer as bytes, and back. An answer that is not exactly one that
// EncodeAnswer makes (cut, longer, a round's line or identity of another
// length, more rounds than any recording holds) comes back Failed, and
// `whole`, when given, false.
std::string EncodeAnswer(const ConfinedReplay& replay);
ConfinedReplay DecodeAnswer(const std::string& bytes, bool* whole = nullptr);
// Writes all of `bytes`, retrying when interrupted; stops at an error.
void WriteAll(int fd, const std::string& bytes);

}  // namespace vostek::hall
