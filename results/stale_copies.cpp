// Cleaning up after saves that were stopped between making their new file and
// renaming it over the score file.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "results/score_table.h"

namespace vostek {
namespace {

// When this process started, on the real-time clock, from its start in clock
// ticks after boot (/proc/self/stat); none where /proc is not there.
std::optional<timespec> ProcessStart() {
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  // The command name in parentheses may hold blanks: fields are counted after it.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  unsigned long long startTicks = 0;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) startTicks = std::stoull(field);
  }
  const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  timespec boot{}, now{};
  if (startTicks == 0 || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0 ||
      ::clock_gettime(CLOCK_REALTIME, &now) != 0) {
    return std::nullopt;
  }
  const long double sinceBoot = static_cast<long double>(startTicks) / ticksPerSecond;
  const long double running = boot.tv_sec + boot.tv_nsec / 1e9L - sinceBoot;
  const long double started = now.tv_sec + now.tv_nsec / 1e9L - running;
  timespec t{};
  t.tv_sec = static_cast<time_t>(started);
  t.tv_nsec = static_cast<long>((started - t.tv_sec) * 1e9L);
  return t;
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

bool IsSaveCopyName(const std::string& name, const std::string& target) {
  const std::string prefix = "." + target + "-";
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

void RemoveStaleSaveCopies(const std::filesystem::path& folder, const std::string& target) {
  std::optional<timespec> start = ProcessStart();
  if (!start) return;
  // File times come from a coarse clock that may lag by some milliseconds; a
  // margin keeps a file made just after the start from counting as older.
  start->tv_sec -= 2;
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dirFd), ::closedir);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (!IsSaveCopyName(name, target)) continue;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || !Before(st.st_mtim, *start)) continue;
    ::unlinkat(dirFd, name.c_str(), 0);
  }
}

}  // namespace vostek
