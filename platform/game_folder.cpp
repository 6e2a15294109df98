// The game folder: where the game runs, and the installed data files copied into it.
#include "platform/game_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/assets.h"
#include "platform/fatal_error.h"
#include "platform/unique_fd.h"

namespace vostek {

namespace {

// The largest data file the game could read is far below this; a bigger one is
// copied only this far and then refused by its reader.
constexpr std::size_t kCopyLimit = 1 << 20;

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// The password database's home of this user, or "" (used when $HOME is unset).
std::string PasswordHome() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
  return found->pw_dir != nullptr ? found->pw_dir : "";
}

// mkdir -p, each new part with mode 0700. A part that exists but is not a
// folder is error 75 "Path/File access error", as MKDIR gives for a file's name.
void MakeFolders(const std::filesystem::path& folder) {
  std::filesystem::path part;
  for (const std::filesystem::path& piece : folder) {
    part /= piece;
    if (piece == "/" || piece.empty()) continue;
    if (::mkdir(part.c_str(), 0700) == 0) continue;
    const int e = errno;
    if (e == EEXIST) {
      struct stat s {};
      if (::stat(part.c_str(), &s) == 0 && S_ISDIR(s.st_mode)) continue;
      RaiseFatalError(error::kPathFileAccessError);
    }
    RaiseFatalError(FileErrorFromErrno(e));
  }
}

bool Older(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Writes `bytes` as `target` with the time stamp `stamp`: first into a fresh
// file beside it, then renamed over it, so a link standing at the target's name
// is replaced, never followed, and a broken copy is never left under its name.
void WriteCopy(const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes, const timespec& stamp) {
  std::filesystem::path fresh = target;
  fresh += ".new";
  ::unlink(fresh.c_str());
  UniqueFd out(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (out.Get() < 0) RaiseFatalError(FileErrorFromErrno(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(out.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::unlink(fresh.c_str());
      RaiseFatalError(FileErrorFromErrno(e));
    }
    done += static_cast<std::size_t>(n);
  }
  const timespec times[2] = {stamp, stamp};
  if (::futimens(out.Get(), times) != 0 || ::close(out.Release()) != 0 ||
      ::rename(fresh.c_str(), target.c_str()) != 0) {
    const int e = errno;
    ::unlink(fresh.c_str());
    RaiseFatalError(FileErrorFromErrno(e));
  }
}

}  // namespace

GameSurroundings ThisProcessSurroundings() {
  GameSurroundings s;
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path data = (program.parent_path() / VOSTEK_DATA_FROM_BIN).lexically_normal();
    if (std::filesystem::is_directory(data, ec)) s.installedData = data;
  }
  if (const char* v = std::getenv("XDG_DATA_HOME")) s.xdgDataHome = v;
  if (const char* v = std::getenv("HOME")) {
    s.home = v;
  } else {
    s.home = PasswordHome();
  }
  return s;
}

std::filesystem::path GameFolderPath(const GameSurroundings& s) {
  // A relative $XDG_DATA_HOME is ignored, as the desktop's rules for it say.
  if (IsAbsolute(s.xdgDataHome)) return std::filesystem::path(s.xdgDataHome) / "vostek";
  if (IsAbsolute(s.home)) return std::filesystem::path(s.home) / ".local/share/vostek";
  RaiseFatalError(error::kPathNotFound);
}

bool HoldsDataFiles(const std::filesystem::path& folder) {
  for (const char* name : kDataFileNames) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(folder / name, ec)) return false;
  }
  return true;
}

std::filesystem::path ChooseGameFolder(const GameSurroundings& s) {
  if (s.installedData.empty() || HoldsDataFiles(s.workingFolder)) return s.workingFolder;

  // Every installed file is there before anything is copied.
  std::array<struct stat, kDataFileNames.size()> installed{};
  for (std::size_t i = 0; i < kDataFileNames.size(); ++i) {
    const std::filesystem::path from = s.installedData / kDataFileNames[i];
    if (::stat(from.c_str(), &installed[i]) != 0) RaiseFatalError(FileErrorFromErrno(errno));
    if (!S_ISREG(installed[i].st_mode)) RaiseFatalError(error::kFileNotFound);
  }

  std::filesystem::path folder = GameFolderPath(s);
  MakeFolders(folder);
  for (std::size_t i = 0; i < kDataFileNames.size(); ++i) {
    const std::filesystem::path to = folder / kDataFileNames[i];
    struct stat present {};
    const bool current =
        ::lstat(to.c_str(), &present) == 0 && S_ISREG(present.st_mode) && !Older(present.st_mtim, installed[i].st_mtim);
    if (current) continue;
    WriteCopy(to, ReadDataFile(s.installedData / kDataFileNames[i], kCopyLimit), installed[i].st_mtim);
  }
  return folder;
}

}  // namespace vostek
