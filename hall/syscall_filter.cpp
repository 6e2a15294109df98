// The replay child's allowlist: each call with the reason a replay needs it.
#include "hall/syscall_filter.h"

#include <fcntl.h>
#include <linux/seccomp.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/unique_fd.h"

namespace vostek::hall {

namespace {

struct Allowed {
  const char* name;
  const char* why;
};

// Allowed as they come. A name this architecture lacks (open, mkdir and the
// like on arm64, whose C library uses the *at calls) is left out.
constexpr Allowed kAllowed[] = {
    {"read", "the data files and the score file are read"},
    {"write", "the data files' copies and the score file are written, and the answer"},
    {"writev", "a file stream writes its buffer and what follows in one call"},
    {"pread64", "the score file is read at its place, as the game loads it"},
    {"pwrite64", "the score file is written at its place, as the game saves it"},
    {"openat", "the data files in /data, the scratch folder's files in /tmp"},
    {"close", "every file opened is closed"},
    {"newfstatat", "a file's kind and size are looked at before it is read (stat)"},
    {"fstat", "the same, of a file already open"},
    {"lseek", "file streams find their place"},
    {"getdents64", "the scratch folder is removed with all in it"},
    {"mkdir", "the scratch folder is made (mkdtemp)"},
    {"getrandom", "mkdtemp draws the folder's name"},
    {"mkdirat", "the same, where the C library makes folders so"},
    {"unlink", "the scratch folder's files are removed"},
    {"unlinkat", "the same, folder by folder"},
    {"rmdir", "the scratch folder itself is removed"},
    {"rename", "the score file is saved all or nothing: a new file takes its name"},
    {"renameat", "the same, where the C library renames so"},
    {"renameat2", "the same"},
    {"readlink", "the save follows the score file's links (there are none to follow)"},
    {"readlinkat", "the same"},
    {"fchmod", "the saved score file keeps the file's mode"},
    {"fchown", "and its owner, which is the replay's own"},
    {"geteuid", "the save asks whose the file is"},
    {"fsync", "the save writes the file and its folder through"},
    {"fdatasync", "the same"},
    {"brk", "memory"},
    {"munmap", "memory given back"},
    {"mremap", "memory grown in place"},
    {"madvise", "memory given back in part"},
    {"futex", "the standard library's locks, within this process"},
    {"rt_sigprocmask", "abort() blocks and unblocks its signal"},
    {"rt_sigaction", "abort() restores its signal's default"},
    {"rt_sigreturn", "a signal handler returns"},
    {"getpid", "abort() asks for the process it signals"},
    {"gettid", "and for its thread"},
    {"clock_gettime", "the clock, where the vDSO does not answer"},
    {"exit", "the end"},
    {"exit_group", "the end"},
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer builds' runtime reports through these.
    {"sigaltstack", "the sanitizer's signal stack"},
    {"prctl", "the sanitizer names its memory"},
    {"sched_yield", "the sanitizer's spin locks"},
    {"getrlimit", "the sanitizer's stack size"},
    {"prlimit64", "the same"},
    {"pipe2", "the sanitizer tries whether memory can be read by writing it to a pipe"},
    {"pipe", "the same"},
#endif
};

// A comparison of argument `arg` (libseccomp's SCMP_A0 and the like, without C's compound literals).
scmp_arg_cmp Arg(unsigned arg, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0) { return {arg, op, a, b}; }

// A rule with one comparison on an argument.
bool AllowWhen(scmp_filter_ctx filter, const char* name, scmp_arg_cmp compare) {
  const int nr = seccomp_syscall_resolve_name(name);
  return nr != __NR_SCMP_ERROR && seccomp_rule_add(filter, SCMP_ACT_ALLOW, nr, 1, compare) == 0;
}

struct FilterContext {
  scmp_filter_ctx context;
  FilterContext() : context(seccomp_init(SCMP_ACT_ERRNO(EPERM))) {}
  ~FilterContext() { seccomp_release(context); }
  FilterContext(const FilterContext&) = delete;
  FilterContext& operator=(const FilterContext&) = delete;
};

}  // namespace

SyscallFilter SyscallFilter::Build(int self, std::string& error) {
  SyscallFilter built;
  const FilterContext f;
  if (f.context == nullptr) {
    error = "the system-call filter cannot be made";
    return built;
  }
  // Another architecture's calls (x32's among them) end the process.
  bool ok = seccomp_attr_set(f.context, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0;
  for (const Allowed& a : kAllowed) {
    const int nr = seccomp_syscall_resolve_name(a.name);
    if (nr != __NR_SCMP_ERROR) ok = ok && seccomp_rule_add(f.context, SCMP_ACT_ALLOW, nr, 0) == 0;
  }
  const auto me = static_cast<scmp_datum_t>(self);
  ok = ok &&
       // Memory for the game and its tables, never executable.
       AllowWhen(f.context, "mmap", Arg(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)) &&
#if defined(__SANITIZE_ADDRESS__)
       // The sanitizer's guard pages, never executable either.
       AllowWhen(f.context, "mprotect", Arg(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)) &&
#endif
       // abort() raises its signal at itself; signals to anyone else are refused.
       AllowWhen(f.context, "kill", Arg(0, SCMP_CMP_EQ, me)) &&
       AllowWhen(f.context, "tkill", Arg(0, SCMP_CMP_EQ, me)) &&
       AllowWhen(f.context, "tgkill", Arg(0, SCMP_CMP_EQ, me)) &&
       // A data file is opened without blocking and then made to block again
       // (F_GETFL, F_SETFL); close-on-exec is read and set. Never an owner
       // (F_SETOWN, F_SETOWN_EX), a signal (F_SETSIG), a lease or a folder's
       // notification, and never O_ASYNC, which would signal the owner.
       AllowWhen(f.context, "fcntl", Arg(1, SCMP_CMP_EQ, F_GETFL)) &&
       AllowWhen(f.context, "fcntl", Arg(1, SCMP_CMP_EQ, F_GETFD)) &&
       AllowWhen(f.context, "fcntl", Arg(1, SCMP_CMP_EQ, F_SETFD)) &&
       seccomp_rule_add(f.context, SCMP_ACT_ALLOW, SCMP_SYS(fcntl), 2, Arg(1, SCMP_CMP_EQ, F_SETFL),
                        Arg(2, SCMP_CMP_MASKED_EQ, O_ASYNC, 0)) == 0;
  if (!ok) {
    error = "the system-call filter cannot be made for this system";
    return built;
  }
  // Made once, as the kernel takes it, so that each child only installs it. It
  // comes out through a pipe, which holds it whole (a few KiB), never blocking.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = "the system-call filter cannot be made";
    return built;
  }
  const UniqueFd reading(ends[0]), writing(ends[1]);
  if (seccomp_export_bpf(f.context, writing.Get()) != 0) {
    error = "the system-call filter cannot be made";
    return built;
  }
  std::vector<std::uint8_t> bytes(1 << 16);
  const ssize_t size = ::read(reading.Get(), bytes.data(), bytes.size());
  if (size <= 0 || size % static_cast<ssize_t>(sizeof(sock_filter)) != 0) {
    error = "the system-call filter came out damaged";
    return built;
  }
  built.program_.resize(static_cast<std::size_t>(size) / sizeof(sock_filter));
  std::memcpy(built.program_.data(), bytes.data(), static_cast<std::size_t>(size));
  return built;
}

bool SyscallFilter::Install(std::string& error) const {
  sock_fprog program{static_cast<unsigned short>(program_.size()), const_cast<sock_filter*>(program_.data())};
  if (program_.empty() || ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
    error = std::string("the system-call filter cannot be installed: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace vostek::hall
