// A seccomp filter written as classic BPF: a list of refused calls.
#include "hall/syscall_filter.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

namespace vostek::hall {

namespace {

#if defined(__x86_64__)
// Builds a classic BPF program at run time and hands it to the kernel, which then runs it on the
// thread's later system calls. The program checks the architecture first, then compares the call
// number with the refused list and the self-only list in turn, and allows whatever matched
// neither. The process id is written into the program as a constant, so the filter fits only the
// process that built it.
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kArch = 0;
#endif

// Refused outright.
constexpr long kRefused[] = {
    SYS_socket,
    SYS_socketpair,
    SYS_connect,
    SYS_bind,
    SYS_listen,
    SYS_accept,
    SYS_accept4,
    SYS_execve,
    SYS_execveat,
    SYS_clone,
    SYS_ptrace,
    SYS_rt_sigqueueinfo,
    SYS_rt_tgsigqueueinfo,
    SYS_process_vm_readv,
    SYS_process_vm_writev,
    SYS_mount,
    SYS_umount2,
    SYS_pivot_root,
    SYS_chroot,
    SYS_unshare,
    SYS_setns,
    SYS_keyctl,
    SYS_add_key,
    SYS_request_key,
    SYS_bpf,
    SYS_perf_event_open,
    SYS_userfaultfd,
    SYS_open_by_handle_at,
    SYS_name_to_handle_at,
    SYS_mknodat,
    SYS_linkat,
    SYS_symlinkat,
#ifdef SYS_fork
    SYS_fork,
    SYS_vfork,
    SYS_mknod,
    SYS_link,
    SYS_symlink,
#endif
#ifdef SYS_clone3
    SYS_clone3,
#endif
#ifdef SYS_io_uring_setup
    SYS_io_uring_setup,
#endif
#ifdef SYS_pidfd_open
    SYS_pidfd_open,
    SYS_pidfd_send_signal,
    SYS_pidfd_getfd,
#endif
};

// Allowed only towards this process itself (abort raises its signal so).
constexpr long kSelfOnly[] = {SYS_kill, SYS_tkill, SYS_tgkill};

// The BPF macros expand to brace initialisers, which push_back cannot take directly; these
// wrappers turn them into values.
sock_filter Statement(std::uint16_t code, std::uint32_t k) { return BPF_STMT(code, k); }
// The offsets yes and no count instructions to skip after this one, so 0 falls through to the
// next.
sock_filter Jump(std::uint16_t code, std::uint32_t k, std::uint8_t yes, std::uint8_t no) {
  return BPF_JUMP(code, k, yes, no);
}

}  // namespace

bool InstallSyscallFilter(std::string& error) {
  if (kArch == 0) {
    error = "no system-call filter for this architecture";
    return false;
  }
  const auto self = static_cast<std::uint32_t>(::getpid());
  // The low bits of the return value carry the errno the caller sees; the call itself is not run.
  constexpr std::uint32_t kRefuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
  std::vector<sock_filter> f;
  f.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
  // Call numbers mean different things on different architectures, so this test must come before
  // any number is compared. A match skips the kill.
  f.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0));
  f.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
  f.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
#if defined(__x86_64__)
  // The x32 calls share the architecture value: refused as a whole.
  f.push_back(Jump(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1));
  f.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
#endif
  for (const long nr : kRefused) {
    f.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 1));
    f.push_back(Statement(BPF_RET | BPF_K, kRefuse));
  }
  for (const long nr : kSelfOnly) {
    // nr matches: load the first argument's low word; this process: allow, else refuse.
    f.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 4));
    f.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
    // Zero and negative targets, which kill takes as process groups or everyone, differ from the
    // own id and are refused too.
    f.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, self, 0, 1));
    f.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    f.push_back(Statement(BPF_RET | BPF_K, kRefuse));
  }
  f.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog program{static_cast<unsigned short>(f.size()), f.data()};
  // Without privileges the kernel accepts a filter only once this bit is set, so the order
  // matters. The bit cannot be cleared again and stays set even if the filter then fails to
  // install.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
    error = std::string("the system-call filter cannot be installed: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace vostek::hall
