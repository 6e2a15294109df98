#pragma once
// Where the hall's replays come from: a process forked when the hall starts,
// before it has threads, that forks one worker per replay. A process with
// threads cannot fork safely (another thread may hold a lock the child then
// waits for forever); this one has a single thread. A worker runs
// ReplayConfined (its own child, the deadline, the folder removed) and sends
// the answer back over a socket the requesting thread handed over.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "hall/confined_replay.h"

namespace vostek::hall {

class ReplayZygote {
 public:
  // Forks the zygote; nullptr with `error` when it cannot.
  static std::unique_ptr<ReplayZygote> Start(const DataFiles& data, const std::filesystem::path& scratch,
                                             const ReplayLimits& limits, std::size_t largestRecording,
                                             std::string& error);
  ReplayZygote(const ReplayZygote&) = delete;
  ReplayZygote& operator=(const ReplayZygote&) = delete;
  // Ends the zygote (its workers finish their replays) and waits for it.
  ~ReplayZygote();

  // Replays in a worker; safe from any thread.
  ConfinedReplay Replay(std::span<const std::uint8_t> recording);

 private:
  ReplayZygote(int control, int pid, int wallSeconds) : control_(control), pid_(pid), wallSeconds_(wallSeconds) {}
  int control_;
  int pid_;
  int wallSeconds_;
  std::mutex sending_;
};

}  // namespace vostek::hall
