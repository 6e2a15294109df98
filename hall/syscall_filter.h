#pragma once
// The system-call filter of a confined replay: an allowlist, built with
// libseccomp once in the worker and installed in each replay child. A replay
// reads its recording from memory, copies the data files into its scratch
// folder, plays, saves a score file there and writes its answer; every other
// call fails with EPERM: no sockets, programs, processes, SysV or POSIX IPC,
// mounts, namespaces, tracing, ioctls, no executable memory, no fcntl that sets
// an owner, a signal or O_ASYNC, and signals only to the caller itself.

#include <linux/filter.h>

#include <string>
#include <vector>

namespace vostek::hall {

class SyscallFilter {
 public:
  // The filter for a child whose own process id is `self` (1 in a PID namespace
  // of its own); empty with the reason in `error` when it cannot be built.
  static SyscallFilter Build(int self, std::string& error);
  bool Empty() const { return program_.empty(); }
  // Installs it on this thread, which then cannot gain privileges; false with
  // the reason when the system refuses it.
  bool Install(std::string& error) const;

 private:
  std::vector<sock_filter> program_;
};

}  // namespace vostek::hall
