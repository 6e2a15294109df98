// The workers: started with their socket as descriptor 3, asked one run at a time, replaced when lost.
#include "hall/replay_workers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "hall/deadline_io.h"
#include "hall/replay_protocol.h"

namespace vostek::hall {

namespace fs = std::filesystem;

namespace {

// A worker has this long to say it is ready, and this long past a replay's own
// limit to answer: its own deadline for its child comes first.
constexpr auto kStartTime = std::chrono::seconds(10);
constexpr auto kAnswerMargin = std::chrono::seconds(2);

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

Deadline After(std::chrono::steady_clock::duration d) { return std::chrono::steady_clock::now() + d; }

}  // namespace

// Looks beside the running executable. If its link cannot be read, the bare name is left, which
// posix_spawn takes relative to the current directory, as it does not search PATH.
fs::path WorkerProgram() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (ec ? fs::path() : self.parent_path()) / "vostek-replay-worker";
}

// True only once the new process has reported itself ready. `worker` is filled in after the
// process exists, and a bad or missing first message clears it again through Stop.
bool ReplayWorkers::Spawn(Worker& worker, std::string& error) const {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    error = SystemError("cannot make a socket for a replay worker");
    return false;
  }
  UniqueFd mine(ends[0]), theirs(ends[1]);
  const ReplayLimits& l = settings_.limits;
  std::vector<std::string> args = {settings_.program.string(),
                                   "--data",
                                   settings_.data.string(),
                                   "--scratch",
                                   settings_.scratch.string(),
                                   "--cpu",
                                   std::to_string(l.cpuSeconds),
                                   "--memory",
                                   std::to_string(l.memoryBytes),
                                   "--wall",
                                   std::to_string(l.wallSeconds),
                                   "--largest",
                                   std::to_string(settings_.largestRecording)};
  if (!l.userNamespace) args.emplace_back("--no-namespaces");
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // These pointers lead into the strings of `args`, so `args` must be complete by here and live
  // until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Its socket as descriptor 3, nothing on standard input and output, the
  // hall's standard error; no signal blocked or ignored as the hall has them.
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&files, theirs.Get(), kWorkerSocket);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // Without these flags the mask and the default signals set above would be ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error instead of setting errno, which SystemError reads.
  if (spawned != 0) {
    errno = spawned;
    error = SystemError("cannot start the replay worker " + settings_.program.string());
    return false;
  }
  // While the hall held a copy of the worker's end, the death of the worker would not show as a
  // closed socket.
  theirs.Reset();
  ::fcntl(mine.Get(), F_SETFL, O_NONBLOCK);
  worker.pid = pid;
  worker.socket = std::move(mine);
  // Its first word: empty when it is shut in and ready, else why it cannot be.
  std::string hello;
  const IoEnd read = ReadMessage(worker.socket.Get(), After(kStartTime), kLargestWorkerMessage, hello);
  if (read == IoEnd::kDone && hello.empty()) return true;
  error = read == IoEnd::kDone ? "the replay worker cannot confine its replays: " + hello
                               : "the replay worker did not start";
  Stop(worker);
  return false;
}

// May be called again on a stopped worker: the pid of -1 skips the kill, which would otherwise go
// to every process the hall may signal.
void ReplayWorkers::Stop(Worker& worker) {
  if (worker.pid > 0) {
    ::kill(worker.pid, SIGKILL);
    int status = 0;
    // Waiting collects the exit status, so no zombie stays behind; a signal that interrupts the
    // wait only restarts it.
    while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  worker.pid = -1;
  worker.socket.Reset();
}

// Gives all the workers or none: when one fails to start, the destructor stops those before it.
// `count_` grows together with `idle_`, so its wait ends at once there. A setting of 0 or less
// still starts one worker.
std::unique_ptr<ReplayWorkers> ReplayWorkers::Start(const ReplayWorkerSettings& settings, std::string& error) {
  std::unique_ptr<ReplayWorkers> workers(new ReplayWorkers(settings));
  for (int i = 0; i < std::max(settings.workers, 1); ++i) {
    Worker w;
    if (!workers->Spawn(w, error)) return nullptr;
    workers->idle_.push_back(std::move(w));
    ++workers->count_;
  }
  return workers;
}

ReplayWorkers::~ReplayWorkers() {
  // Closing its socket ends an idle worker; one still replaying is killed.
  std::unique_lock lock(mutex_);
  // Each Replay under way holds its worker outside `idle_`, so this waits until all of them have
  // handed theirs back.
  freed_.wait(lock, [this] { return idle_.size() == count_; });
  for (Worker& w : idle_) Stop(w);
}

// Lists idle workers only: one busy with a replay is missing, and one that could not be restarted
// shows as -1.
std::vector<pid_t> ReplayWorkers::Pids() {
  const std::lock_guard lock(mutex_);
  std::vector<pid_t> pids;
  for (const Worker& w : idle_) pids.push_back(w.pid);
  return pids;
}

// An empty `fault` on return is what marks the answer as usable; Replay discards the result
// otherwise.
ConfinedReplay ReplayWorkers::Ask(Worker& worker, std::span<const std::uint8_t> recording, int pictureOfRound,
                                  std::string& fault) const {
  // One deadline covers both sending and answering: with a wall limit of 10 seconds, 12 in all.
  const Deadline deadline = After(std::chrono::seconds(settings_.limits.wallSeconds) + kAnswerMargin);
  std::string answer;
  IoEnd end = WriteRequest(worker.socket.Get(), deadline, pictureOfRound, recording);
  if (end == IoEnd::kDone) end = ReadMessage(worker.socket.Get(), deadline, kLargestWorkerMessage, answer);
  if (end != IoEnd::kDone) {
    fault = end == IoEnd::kLate ? "did not answer in time" : "ended without an answer";
    return {};
  }
  bool whole = false;
  ConfinedReplay replay = DecodeAnswer(answer, &whole);
  if (!whole) fault = "answered garbage";
  return replay;
}

ConfinedReplay ReplayWorkers::Replay(std::span<const std::uint8_t> recording, int pictureOfRound) {
  Worker worker;
  {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return !idle_.empty(); });
    // Out of `idle_`, the worker belongs to this call alone, so the exchange below needs no lock
    // and other replays can run beside it.
    worker = std::move(idle_.back());
    idle_.pop_back();
  }
  ConfinedReplay replay;
  std::string fault;
  // The socket is invalid when an earlier call failed to replace this worker. This run fails too,
  // but the branch below tries the start again for a later one.
  if (worker.socket.Valid()) {
    replay = Ask(worker, recording, pictureOfRound, fault);
  } else {
    fault = "could not be started again";
  }
  if (!fault.empty()) {
    // The run is not taken as proven; the worker is replaced for the next one.
    replay = ConfinedReplay{};
    replay.message = "the replay's worker " + fault;
    // A worker with a fault is never asked again: a late answer still in its socket would be read
    // as the answer to the next run.
    Stop(worker);
    std::string error;
    if (!Spawn(worker, error)) replay.message += "; " + error;
  }
  {
    const std::lock_guard lock(mutex_);
    // Handed back even when the restart failed: the destructor waits for `idle_` to reach
    // `count_`, and with a single worker later callers would otherwise wait forever.
    idle_.push_back(std::move(worker));
  }
  freed_.notify_one();
  return replay;
}

}  // namespace vostek::hall
