#pragma once
// The system-call filter of a confined replay: everything a replay needs stays
// allowed; sockets, running programs, new processes, signals to other processes,
// mounts, namespaces and the other ways out of its folder fail with EPERM.

#include <string>

namespace vostek::hall {

// Installs the filter on this thread (the replay child's only one); false with
// the reason when the system has no filters or this architecture is not known.
bool InstallSyscallFilter(std::string& error);

}  // namespace vostek::hall
