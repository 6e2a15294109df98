#pragma once
// The hall's replays, each done by one of a few worker processes: small
// programs of their own (vostek-replay-worker, bound at load and holding only
// the replay's code and the data files), started once and each forking one
// confined child per run (hall/replay_jail.h). A worker that dies, hangs or
// answers garbage is replaced, and the run it held is answered Failed.

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "hall/confined_replay.h"
#include "platform/unique_fd.h"

namespace vostek::hall {

struct ReplayWorkerSettings {
  std::filesystem::path program;  // the worker program (WorkerProgram())
  std::filesystem::path data;     // the game's data files
  std::filesystem::path scratch;  // where the workers make their folders
  ReplayLimits limits;
  std::size_t largestRecording = 1 << 20;
  int workers = 1;  // replays at once
};

// The worker program beside the program running now.
std::filesystem::path WorkerProgram();

class ReplayWorkers {
 public:
  // Starts the workers and waits until each has shut itself in; nullptr with
  // `error` when one cannot.
  static std::unique_ptr<ReplayWorkers> Start(const ReplayWorkerSettings& settings, std::string& error);
  ReplayWorkers(const ReplayWorkers&) = delete;
  ReplayWorkers& operator=(const ReplayWorkers&) = delete;
  // Ends the workers (a replay under way is cut short) and waits for them.
  ~ReplayWorkers();

  // Replays in a free worker, waiting for one; safe from any thread.
  // `pictureOfRound` (from 1; 0 for none) asks for that round's last frame.
  ConfinedReplay Replay(std::span<const std::uint8_t> recording, int pictureOfRound = 0);

  // The workers' process ids (for tests).
  std::vector<pid_t> Pids();

 private:
  struct Worker {
    pid_t pid = -1;
    UniqueFd socket;
  };
  explicit ReplayWorkers(ReplayWorkerSettings settings) : settings_(std::move(settings)) {}
  // Starts one and waits for its word that it is ready.
  bool Spawn(Worker& worker, std::string& error) const;
  static void Stop(Worker& worker);
  ConfinedReplay Ask(Worker& worker, std::span<const std::uint8_t> recording, int pictureOfRound,
                     std::string& fault) const;

  ReplayWorkerSettings settings_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<Worker> idle_;
  std::size_t count_ = 0;
};

}  // namespace vostek::hall
