// The replay child: made, confined, asked, and waited for with a deadline.
#include "hall/confined_replay.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "hall/syscall_filter.h"
#include "platform/data_files.h"
#include "program/recorded_run.h"

namespace vostek::hall {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLargestAnswer = 1 << 20;
constexpr std::uint64_t kLargestFile = 1 << 20;  // the data files and the score file are far smaller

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

enum Answer : std::uint8_t { kReplayed = 0, kRefused = 1, kFailed = 2 };

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutText(std::string& out, const std::string& text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

class AnswerReader {
 public:
  explicit AnswerReader(const std::string& bytes) : bytes_(bytes) {}
  bool U32(std::uint32_t& v) {
    if (bytes_.size() - pos_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[pos_++])) << (8 * i);
    return true;
  }
  bool Text(std::string& text) {
    std::uint32_t n = 0;
    if (!U32(n) || bytes_.size() - pos_ < n) return false;
    text = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
  }

 private:
  const std::string& bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

namespace {

std::string AnswerBytes(Answer kind, const std::string& message, const std::vector<ConfinedRound>& rounds) {
  std::string out(1, static_cast<char>(kind));
  PutText(out, message);
  PutU32(out, static_cast<std::uint32_t>(rounds.size()));
  for (const ConfinedRound& r : rounds) {
    PutU32(out, static_cast<std::uint32_t>(r.score));
    PutText(out, r.tableLine);
    PutText(out, r.play);
  }
  return out;
}

[[noreturn]] void SendAnswer(int fd, Answer kind, const std::string& message,
                             const std::vector<ConfinedRound>& rounds = {}) {
  WriteAll(fd, AnswerBytes(kind, message, rounds));
  ::_exit(0);
}

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool WriteFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteMap(const char* file, const std::string& text) {
  const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

bool Limit(int resource, rlim_t value, rlim_t hard = 0) {
  const rlimit limit{value, hard ? hard : value};
  return ::setrlimit(resource, &limit) == 0;
}

// The child's whole life: its folder filled, itself shut in, the run replayed.
[[noreturn]] void ReplayChild(int answer, const fs::path& jail, std::span<const std::uint8_t> recording,
                              const DataFiles& data, const ReplayLimits& limits) {
  // Only the answer pipe stays open, as descriptor 3; the rest read and write nothing.
  if (answer != 3 && ::dup2(answer, 3) < 0) ::_exit(1);
  answer = 3;
  ::close_range(4, ~0u, 0);
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) {
    if (null >= 0) ::dup2(null, fd);
  }
  if (null > 2) ::close(null);

  std::error_code ec;
  fs::create_directory(jail / "data", ec);
  if (!ec) fs::create_directory(jail / "tmp", ec);
  if (ec) SendAnswer(answer, kFailed, "cannot make the replay's folder: " + ec.message());
  for (const auto& [name, bytes] : data) {
    if (!WriteFile(jail / "data" / name, bytes))
      SendAnswer(answer, kFailed, "cannot write " + name + " for the replay");
  }

  std::string why;
  if (!Confine(jail, limits, why)) SendAnswer(answer, kFailed, why);
  ::clearenv();
  ::setenv("TMPDIR", "/tmp", 1);
  try {
    const ReplayOutcome outcome = ReplayRecording(recording, [] { return fs::path("/data"); });
    if (!outcome.refusal.empty()) SendAnswer(answer, kRefused, outcome.refusal);
    if (outcome.stopped) SendAnswer(answer, kRefused, "the replay stopped before its end");
    std::vector<ConfinedRound> rounds;
    for (const ReplayedRound& r : outcome.rounds) rounds.push_back({r.score, r.tableLine, r.play});
    SendAnswer(answer, kReplayed, "", rounds);
  } catch (const std::bad_alloc&) {
    SendAnswer(answer, kRefused,
               "the replay needs more than " + std::to_string(limits.memoryBytes >> 20) + " MiB of memory");
  } catch (const std::exception& e) {
    SendAnswer(answer, kRefused, std::string("the replay failed: ") + e.what());
  } catch (...) {
    SendAnswer(answer, kRefused, "the replay failed");
  }
}

// The child's answer, read until it closes the pipe or the deadline passes.
bool ReadAnswer(int fd, std::chrono::steady_clock::time_point deadline, std::string& bytes) {
  char buffer[16384];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    if (bytes.size() + static_cast<std::size_t>(n) > kLargestAnswer) return false;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Close(); }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

// A folder made for one replay, removed with all in it.
class ReplayFolder {
 public:
  explicit ReplayFolder(const fs::path& root) {
    std::string pattern = (root / "replay-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ReplayFolder(const ReplayFolder&) = delete;
  ReplayFolder& operator=(const ReplayFolder&) = delete;
  ~ReplayFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Without a user namespace of its own (a container's filter may refuse them), a
// child of root gets its folder as root all the same and becomes nobody, which
// may read the data files and write only in tmp/.
bool HandToNobody(const fs::path& jail) {
  std::error_code ec;
  fs::create_directories(jail / "tmp", ec);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(jail, ec)) {
    const bool folder = e.is_directory(ec);
    fs::permissions(e.path(), folder ? fs::perms(0755) : fs::perms(0644), ec);
    if (ec) return false;
  }
  fs::permissions(jail, fs::perms(0755), ec);
  return !ec && ::chown((jail / "tmp").c_str(), kNobody, kNobody) == 0;
}

}  // namespace

bool Confine(const fs::path& jail, const ReplayLimits& limits, std::string& why) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  const auto fail = [&why](std::string text) {
    why = std::move(text);
    return false;
  };
  const bool ownNamespace = limits.userNamespace && ::unshare(CLONE_NEWUSER) == 0;
  if (ownNamespace) {
    if (!WriteMap("/proc/self/setgroups", "deny") ||
        !WriteMap("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteMap("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return fail(SystemError("cannot map the replay's user"));
  } else if (uid != 0) {
    return fail(SystemError("cannot make a user namespace for the replay"));
  } else if (!HandToNobody(jail)) {
    return fail(SystemError("cannot hand the replay's folder to nobody"));
  }
  if (::chroot(jail.c_str()) != 0 || ::chdir("/") != 0)
    return fail(SystemError("cannot shut the replay into its folder"));
  if (!ownNamespace && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                        ::setresuid(kNobody, kNobody, kNobody) != 0))
    return fail(SystemError("cannot become nobody for the replay"));
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[2] = {};
  if (::syscall(SYS_capset, &header, none) != 0) return fail(SystemError("cannot drop capabilities"));
  // Processor time: SIGXCPU at the limit, SIGKILL a second later.
  bool limited =
      Limit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds) + 1) &&
      Limit(RLIMIT_FSIZE, kLargestFile) && Limit(RLIMIT_NOFILE, 16) && Limit(RLIMIT_CORE, 0);
  if (!kAddressSanitizer) limited = limited && Limit(RLIMIT_AS, limits.memoryBytes);
  if (!limited) return fail(SystemError("cannot limit the replay"));
  return InstallSyscallFilter(why);
}

DataFiles ReadDataFiles(const fs::path& folder, std::string& error) {
  DataFiles files;
  for (const char* name : kDataFileNames) {
    std::ifstream in(folder / name, std::ios::binary);
    if (!in.is_open()) {
      error = (folder / name).string() + " is missing";
      return {};
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
      error = "cannot read " + (folder / name).string();
      return {};
    }
    files.emplace_back(name, std::move(bytes));
  }
  return files;
}

ConfinedReplay ReplayConfined(std::span<const std::uint8_t> recording, const DataFiles& data,
                              const fs::path& scratchRoot, const ReplayLimits& limits) {
  ConfinedReplay result;
  const ReplayFolder jail(scratchRoot);
  if (jail.Path().empty()) {
    result.message = SystemError(("cannot make a replay folder in " + scratchRoot.string()).c_str());
    return result;
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    result.message = SystemError("cannot make a pipe");
    return result;
  }
  FileDescriptor reading(ends[0]), writing(ends[1]);
  const pid_t child = ::fork();
  if (child < 0) {
    result.message = SystemError("cannot start the replay");
    return result;
  }
  if (child == 0) {
    reading.Close();
    ReplayChild(writing.Get(), jail.Path(), recording, data, limits);
  }
  writing.Close();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallSeconds);
  std::string bytes;
  const bool answered = ReadAnswer(reading.Get(), deadline, bytes);
  if (!answered) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!answered || bytes.empty()) {
    result.kind = ConfinedReplay::Kind::Refused;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
      result.message = "the replay needs more than " + std::to_string(limits.cpuSeconds) + " s of processor time";
    else if (!answered)
      result.message = "the replay took more than " + std::to_string(limits.wallSeconds) + " s";
    else if (WIFSIGNALED(status))
      result.message = "the replay stopped with signal " + std::to_string(WTERMSIG(status));
    else
      result.message = "the replay ended without an answer";
    return result;
  }
  return DecodeAnswer(std::move(bytes));
}

std::string EncodeAnswer(const ConfinedReplay& replay) {
  const Answer kind = replay.kind == ConfinedReplay::Kind::Replayed  ? kReplayed
                      : replay.kind == ConfinedReplay::Kind::Refused ? kRefused
                                                                     : kFailed;
  return AnswerBytes(kind, replay.message, replay.rounds);
}

ConfinedReplay DecodeAnswer(std::string bytes) {
  ConfinedReplay result;
  if (bytes.empty()) {
    result.message = "the replay's answer is damaged";
    return result;
  }
  const auto kind = static_cast<std::uint8_t>(bytes[0]);
  bytes.erase(0, 1);
  AnswerReader in(bytes);
  std::uint32_t count = 0;
  if (!in.Text(result.message) || !in.U32(count)) {
    result.message = "the replay's answer is damaged";
    return result;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    ConfinedRound r;
    std::uint32_t score = 0;
    if (!in.U32(score) || !in.Text(r.tableLine) || !in.Text(r.play)) {
      result.message = "the replay's answer is damaged";
      return result;
    }
    r.score = static_cast<std::int32_t>(score);
    result.rounds.push_back(std::move(r));
  }
  result.kind = kind == kReplayed  ? ConfinedReplay::Kind::Replayed
                : kind == kRefused ? ConfinedReplay::Kind::Refused
                                   : ConfinedReplay::Kind::Failed;
  return result;
}

}  // namespace vostek::hall
