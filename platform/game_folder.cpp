// The game folder: where the game runs, and the installed data files copied into it.
#include "platform/game_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
constexpr std::size_t kCopyLimit = kMaxDataFileRead;

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// The password database's home of this user, or "" (used when $HOME is unset).
std::string PasswordHome() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
  return found->pw_dir != nullptr ? found->pw_dir : "";
}

// Refuses the game folder with a line that says why, then the access error.
[[noreturn]] void RefuseFolder(const std::filesystem::path& folder, const char* why) {
  std::fprintf(stderr, "vostek: the game folder %s is not used: %s\n", folder.c_str(), why);
  RaiseFatalError(error::kPathFileAccessError);
}

// A folder that only its owner (this user or the system) can change entries in,
// or one with the sticky bit, where only an entry's owner can replace it: a link
// found in it was put there by one of them.
bool SafeToFollowIn(int folderFd) {
  struct stat st {};
  if (::fstat(folderFd, &st) != 0) return false;
  const bool owner = st.st_uid == 0 || st.st_uid == ::geteuid();
  return owner && ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0);
}

// mkdir -p, each new part with mode 0700, walked part by part from an opened
// folder (openat), so what is checked is what is used. A part the game makes is
// opened without following links; a link on the way that the game did not make
// is followed only where its folder lets no one else put it there, and the game
// folder itself is never a link. A part that exists but is not a folder is error
// 75 "Path/File access error", as MKDIR gives for a file's name. The game folder
// must belong to this user and not be writable by others. Gives it opened.
UniqueFd OpenGameFolder(const std::filesystem::path& folder) {
  UniqueFd at(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!at.Valid()) RaiseFatalError(FileErrorFromErrno(errno));
  std::vector<std::filesystem::path> pieces;
  for (const std::filesystem::path& piece : folder.relative_path()) {
    if (!piece.empty() && piece != ".") pieces.push_back(piece);
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const bool last = i + 1 == pieces.size();
    const char* name = pieces[i].c_str();
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    UniqueFd next(::openat(at.Get(), name, kFlags | O_NOFOLLOW));
    if (!next.Valid() && errno == ENOENT) {
      if (::mkdirat(at.Get(), name, 0700) != 0 && errno != EEXIST) RaiseFatalError(FileErrorFromErrno(errno));
      next = UniqueFd(::openat(at.Get(), name, kFlags | O_NOFOLLOW));
    }
    if (!next.Valid()) {
      const int e = errno;
      struct stat st {};
      if ((e == ELOOP || e == ENOTDIR) && ::fstatat(at.Get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(st.st_mode)) {
        if (last) RefuseFolder(folder, "it is a symbolic link");
        if (!SafeToFollowIn(at.Get()))
          RefuseFolder(folder, "a symbolic link on its path lies in a folder others can write to");
        next = UniqueFd(::openat(at.Get(), name, kFlags));
        if (!next.Valid()) RaiseFatalError(errno == ENOTDIR ? error::kPathFileAccessError : FileErrorFromErrno(errno));
      } else if (e == ENOTDIR || e == EEXIST) {
        RaiseFatalError(error::kPathFileAccessError);
      } else {
        RaiseFatalError(FileErrorFromErrno(e));
      }
    }
    at = std::move(next);
  }
  struct stat st {};
  if (::fstat(at.Get(), &st) != 0) RaiseFatalError(FileErrorFromErrno(errno));
  if (st.st_uid != ::geteuid()) RefuseFolder(folder, "it belongs to another user");
  if ((st.st_mode & S_IWOTH) != 0) RefuseFolder(folder, "everyone may write to it");
  return at;
}

bool Older(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Writes `bytes` as `name` in the opened folder with the time stamp `stamp`:
// first into a fresh file beside it, then renamed over it, so a link standing at
// the target's name is replaced, never followed, and a broken copy is never left
// under its name.
void WriteCopy(int folderFd, const std::string& name, const std::vector<std::uint8_t>& bytes, const timespec& stamp) {
  const std::string fresh = name + ".new";
  ::unlinkat(folderFd, fresh.c_str(), 0);
  UniqueFd out(::openat(folderFd, fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (out.Get() < 0) RaiseFatalError(FileErrorFromErrno(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(out.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::unlinkat(folderFd, fresh.c_str(), 0);
      RaiseFatalError(FileErrorFromErrno(e));
    }
    done += static_cast<std::size_t>(n);
  }
  const timespec times[2] = {stamp, stamp};
  if (::futimens(out.Get(), times) != 0 || ::close(out.Release()) != 0 ||
      ::renameat(folderFd, fresh.c_str(), folderFd, name.c_str()) != 0) {
    const int e = errno;
    ::unlinkat(folderFd, fresh.c_str(), 0);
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
  const UniqueFd opened = OpenGameFolder(folder);
  for (std::size_t i = 0; i < kDataFileNames.size(); ++i) {
    const char* name = kDataFileNames[i];
    struct stat present {};
    const bool current = ::fstatat(opened.Get(), name, &present, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISREG(present.st_mode) && !Older(present.st_mtim, installed[i].st_mtim);
    if (current) continue;
    WriteCopy(opened.Get(), name, ReadDataFile(s.installedData / name, kCopyLimit), installed[i].st_mtim);
  }
  return folder;
}

}  // namespace vostek
