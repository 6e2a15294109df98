#pragma once
// Where a worker confines its replay children. The worker shuts itself in once,
// as it starts: a user namespace of its own (root there is the hall's user
// outside), its own mount namespace holding a small tmpfs with the data files
// read-only in /data and a scratch folder /tmp, and its own network, IPC and
// UTS namespaces. Each child then starts in new PID, IPC and UTS namespaces of
// its own (it is process 1 there and sees no other), makes that tmpfs its root,
// drops every capability, takes the limits and the system-call filter, and only
// then touches the recording. Where the system refuses namespaces (a container's
// filter may), a worker running as root keeps the data in a folder of its own
// on disk instead and each child becomes the user nobody there.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "hall/confined_replay.h"
#include "hall/syscall_filter.h"
#include "platform/scratch_folder.h"
#include "platform/unique_fd.h"

namespace vostek::hall {

// The tmpfs's size: the data files, a copy of them and a score file of up to
// a MiB with its new copy, as a replay makes them.
inline constexpr std::uint64_t kJailBytes = 4ull << 20;

// How a child ended.
struct ChildEnd {
  enum class Kind : std::uint8_t {
    kAnswered,  // closed its answer in time; `answer` holds it
    kLate,      // killed at the deadline
    kNoChild,   // could not be started; `why` says why
  } kind = Kind::kNoChild;
  std::string answer;
  int status = 0;         // as waitpid gives it
  double cpuSeconds = 0;  // the processor time it used
  std::string why;
};

class ReplayJail {
 public:
  // Shuts this process (single-threaded) into its namespaces and makes the
  // children's folder under `scratchRoot` with `data` in it; nullptr with the
  // reason in `why`.
  static std::unique_ptr<ReplayJail> Enter(const std::filesystem::path& scratchRoot, const DataFiles& data,
                                           const ReplayLimits& limits, std::string& why);
  ReplayJail(const ReplayJail&) = delete;
  ReplayJail& operator=(const ReplayJail&) = delete;
  ~ReplayJail();

  // Runs `work` in a confined child, which writes its answer on the descriptor
  // it is given (and then ends); waits for the answer until the limits' wall
  // time, kills the child then, and empties /tmp for the next one.
  ChildEnd Run(const std::function<void(int answer)>& work);

  // True when the namespaces are there (false: the way of root without them).
  bool OwnNamespaces() const { return namespaces_; }
  const std::filesystem::path& Root() const { return folder_.Path(); }

 private:
  ReplayJail(const std::filesystem::path& scratchRoot, const ReplayLimits& limits, bool namespaces);
  // In the child: shuts it in, then runs `work`; never returns.
  [[noreturn]] void Child(int answer, const std::function<void(int answer)>& work);
  void Empty();

  ReplayLimits limits_;
  bool namespaces_;
  ScratchFolder folder_;
  bool mounted_ = false;
  SyscallFilter filter_;  // built once where each child's own id is 1
  UniqueFd null_;
};

}  // namespace vostek::hall
