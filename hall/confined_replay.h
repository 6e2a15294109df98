#pragma once
// Replaying a submitted run where it can do no harm: in a child process of its
// own, in a folder of its own that becomes its whole file system (a user
// namespace and chroot), with the hall's own copy of the data files, without
// capabilities, with limits on processor time, memory, file size and open files,
// and (on x86-64 and arm64) a system-call filter without sockets, programs,
// processes or signals to others. The answer comes back through a pipe.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vostek::hall {

// The data files by name, read once when the hall starts.
using DataFiles = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
// Reads every data file of the game from `folder`; empty `error` when all were there.
DataFiles ReadDataFiles(const std::filesystem::path& folder, std::string& error);

struct ReplayLimits {
  int cpuSeconds = 10;                       // processor time of the child
  std::uint64_t memoryBytes = 512ull << 20;  // its address space
  int wallSeconds = 20;                      // then it is killed
  // A user namespace of its own; false (for tests) takes the way a child of
  // root takes where namespaces are refused: chroot, then the user nobody.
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
    Failed,    // the hall could not replay it (no confinement, no folder); `message` says why
  } kind = Kind::Failed;
  std::string message;
  std::vector<ConfinedRound> rounds;
};

// Shuts this process (single-threaded, just forked) into `jail`: a user
// namespace, `jail` as its root, no capabilities, the limits, the system-call
// filter. False with the reason when a step fails.
bool Confine(const std::filesystem::path& jail, const ReplayLimits& limits, std::string& why);

// Replays `recording` in a new folder under `scratchRoot` (removed afterwards).
ConfinedReplay ReplayConfined(std::span<const std::uint8_t> recording, const DataFiles& data,
                              const std::filesystem::path& scratchRoot, const ReplayLimits& limits);

// The answer as bytes, for passing it on between processes, and back.
std::string EncodeAnswer(const ConfinedReplay& replay);
ConfinedReplay DecodeAnswer(std::string bytes);
// Writes all of `bytes`, retrying when interrupted; stops at an error.
void WriteAll(int fd, const std::string& bytes);

}  // namespace vostek::hall
