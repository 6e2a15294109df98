// The worker's namespaces and tmpfs, made once; each replay child shut in and waited for.
#include "hall/replay_jail.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "hall/deadline_io.h"

namespace vostek::hall {

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr uid_t kNobody = 65534;
constexpr std::uint64_t kLargestFile = 1 << 20;  // the data files and the score file are far smaller
constexpr std::size_t kLargestAnswer = 1 << 20;
// The scratch tmpfs holds few files: a replay's folder, its data files and score file.
constexpr int kJailInodes = 64;

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteMap(const char* file, const std::string& text) {
  const UniqueFd fd(::open(file, O_WRONLY | O_CLOEXEC));
  return fd.Valid() && ::write(fd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool WriteFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool Limit(int resource, rlim_t value, rlim_t hard = 0) {
  const rlimit limit{value, hard ? hard : value};
  return ::setrlimit(resource, &limit) == 0;
}

// Without namespaces, the children's folder is handed to nobody: the data
// files to read, only tmp/ to write in.
bool HandToNobody(const fs::path& root) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root, ec)) {
    const bool folder = e.is_directory(ec);
    fs::permissions(e.path(), folder ? fs::perms(0755) : fs::perms(0644), ec);
    if (ec) return false;
  }
  fs::permissions(root, fs::perms(0755), ec);
  return !ec && ::chown((root / "tmp").c_str(), kNobody, kNobody) == 0 && ::chmod((root / "tmp").c_str(), 0700) == 0;
}

// What a child says when it cannot even be shut in: a Failed answer, then the end.
[[noreturn]] void FailChild(int answer, const std::string& why) {
  ConfinedReplay failed;
  failed.message = why;
  WriteAll(answer, EncodeAnswer(failed));
  ::_exit(0);
}

}  // namespace

ReplayJail::ReplayJail(const fs::path& scratchRoot, const ReplayLimits& limits, bool namespaces)
    : limits_(limits), namespaces_(namespaces), folder_("jail-", scratchRoot), null_(::open("/dev/null", O_RDWR)) {}

ReplayJail::~ReplayJail() {
  // The tmpfs lives in this process's own mount namespace; the folder under it is left empty.
  if (mounted_) {
    ::umount2((folder_.Path() / "tmp").c_str(), MNT_DETACH);
    ::umount2(folder_.Path().c_str(), MNT_DETACH);
  }
}

std::unique_ptr<ReplayJail> ReplayJail::Enter(const fs::path& scratchRoot, const DataFiles& data,
                                              const ReplayLimits& limits, std::string& why) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  bool namespaces = false;
  if (limits.userNamespace &&
      ::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET | CLONE_NEWIPC | CLONE_NEWUTS) == 0) {
    if (!WriteMap("/proc/self/setgroups", "deny") ||
        !WriteMap("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteMap("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      why = SystemError("cannot map the replays' user");
      return nullptr;
    }
    namespaces = true;
  } else if (uid != 0) {
    why = SystemError("cannot make namespaces for the replays");
    return nullptr;
  }
  std::unique_ptr<ReplayJail> jail(new ReplayJail(scratchRoot, limits, namespaces));
  const fs::path& root = jail->folder_.Path();
  if (root.empty()) {
    why = SystemError("cannot make a folder for the replays in " + scratchRoot.string());
    return nullptr;
  }
  const auto fail = [&why](const std::string& what) {
    why = SystemError(what);
    return nullptr;
  };
  const std::string size = "size=" + std::to_string(kJailBytes) + ",nr_inodes=" + std::to_string(kJailInodes);
  constexpr unsigned long kFlags = MS_NOSUID | MS_NODEV | MS_NOEXEC;
  if (namespaces) {
    // Nothing mounted here reaches the hall's mounts; then the children's root.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("vostek-replays", root.c_str(), "tmpfs", kFlags, "size=1m,nr_inodes=32,mode=0755") != 0)
      return fail("cannot mount the replays' folder");
    jail->mounted_ = true;
  }
  std::error_code ec;
  fs::create_directory(root / "data", ec);
  if (!ec) fs::create_directory(root / "tmp", ec);
  if (ec) return fail("cannot make the replays' folders");
  for (const auto& [name, bytes] : data) {
    if (!WriteFile(root / "data" / name, bytes)) return fail("cannot write " + name + " for the replays");
  }
  if (namespaces) {
    // The root with the data files read-only; the scratch space a tmpfs of its own, small.
    if (::mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | kFlags, nullptr) != 0 ||
        ::mount("vostek-replay", (root / "tmp").c_str(), "tmpfs", kFlags, (size + ",mode=0755").c_str()) != 0)
      return fail("cannot mount the replays' scratch space");
    // Each child is process 1 of its own PID namespace: that is the one it may signal.
    jail->filter_ = SyscallFilter::Build(1, why);
    if (jail->filter_.Empty()) return nullptr;
  } else if (!HandToNobody(root)) {
    return fail("cannot hand the replays' folder to nobody");
  }
  if (!jail->null_.Valid()) return fail("cannot open /dev/null");
  return jail;
}

void ReplayJail::Child(int answer, const std::function<void(int answer)>& work) {
  // The worker gone, its replay goes too.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Only the answer stays open, as descriptor 3; the rest read and write nothing.
  if (answer != 3 && ::dup2(answer, 3) < 0) ::_exit(1);
  answer = 3;
  for (int fd = 0; fd <= 2; ++fd) ::dup2(null_.Get(), fd);
  ::close_range(4, ~0u, 0);

  if (::chroot(folder_.Path().c_str()) != 0 || ::chdir("/") != 0)
    FailChild(answer, SystemError("cannot shut the replay into its folder"));
  if (!namespaces_ && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                       ::setresuid(kNobody, kNobody, kNobody) != 0))
    FailChild(answer, SystemError("cannot become nobody for the replay"));
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[2] = {};
  if (::syscall(SYS_capset, &header, none) != 0) FailChild(answer, SystemError("cannot drop capabilities"));
  // Processor time: SIGXCPU at the limit (ignored by a process 1), SIGKILL a second later.
  const auto cpu = static_cast<rlim_t>(limits_.cpuSeconds);
  bool limited = Limit(RLIMIT_CPU, cpu, cpu + 1) && Limit(RLIMIT_FSIZE, kLargestFile) && Limit(RLIMIT_NOFILE, 16) &&
                 Limit(RLIMIT_CORE, 0);
  if (!kAddressSanitizer) limited = limited && Limit(RLIMIT_AS, limits_.memoryBytes);
  if (!limited) FailChild(answer, SystemError("cannot limit the replay"));
  std::string why;
  // Without a PID namespace of its own, the filter names this process's own id.
  const SyscallFilter own = namespaces_ ? SyscallFilter{} : SyscallFilter::Build(::getpid(), why);
  if (!(namespaces_ ? filter_ : own).Install(why)) FailChild(answer, why);
  ::clearenv();
  ::setenv("TMPDIR", "/tmp", 1);
  work(answer);
  ::_exit(0);
}

void ReplayJail::Empty() {
  // Whatever a child left in /tmp (it was killed, or it misbehaved) goes before the next.
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder_.Path() / "tmp", ec)) fs::remove_all(e.path(), ec);
}

ChildEnd ReplayJail::Run(const std::function<void(int answer)>& work) {
  ChildEnd end;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    end.why = SystemError("cannot make a pipe");
    return end;
  }
  UniqueFd reading(ends[0]), writing(ends[1]);
  ::fcntl(reading.Get(), F_SETFL, O_NONBLOCK);
  // A new PID namespace (with IPC and UTS ones) for each child: it is process 1
  // there. The raw call, as the C library's fork() makes none.
  const pid_t child =
      namespaces_ ? static_cast<pid_t>(::syscall(SYS_clone, CLONE_NEWPID | CLONE_NEWIPC | CLONE_NEWUTS | SIGCHLD,
                                                 nullptr, nullptr, nullptr, nullptr))
                  : ::fork();
  if (child < 0) {
    end.why = SystemError("cannot start the replay");
    return end;
  }
  if (child == 0) {
    reading.Reset();
    Child(writing.Get(), work);
  }
  writing.Reset();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits_.wallSeconds);
  const IoEnd read = ReadBy(reading.Get(), deadline, kLargestAnswer + 1, end.answer);
  // Late, too long or failed: the child goes.
  if (read != IoEnd::kClosed) ::kill(child, SIGKILL);
  rusage usage{};
  while (::wait4(child, &end.status, 0, &usage) < 0 && errno == EINTR) {
  }
  end.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  end.kind = read == IoEnd::kLate ? ChildEnd::Kind::kLate : ChildEnd::Kind::kAnswered;
  Empty();
  return end;
}

}  // namespace vostek::hall
