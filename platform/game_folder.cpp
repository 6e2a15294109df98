// The game folder: where the game runs, and the installed data files copied into it.
#include "platform/game_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/assets.h"
#include "platform/fatal_error.h"
#include "platform/folder_walk.h"
#include "platform/unique_fd.h"

namespace vostek {

namespace {

// The largest data file the game could read is far below this; a bigger one is
// copied only this far and then refused by its reader.
constexpr std::size_t kCopyLimit = kMaxDataFileRead;

// Refuses the game folder with a line that says why, then the access error.
[[noreturn]] void RefuseFolder(const std::filesystem::path& folder, const char* why) {
  std::fprintf(stderr, "vostek: the game folder %s is not used: %s\n", folder.c_str(), why);
  RaiseFatalError(error::kPathFileAccessError);
}

// mkdir -p, each new part with mode 0700, walked part by part (WalkToFolder). A
// link on the way is followed only where its folder lets no one else put it
// there, and the game folder itself is never a link. A part that exists but is
// not a folder is error 75 "Path/File access error", as MKDIR gives for a
// file's name. The game folder must belong to this user and not be writable by
// others. Gives it opened.
UniqueFd OpenGameFolder(const std::filesystem::path& folder) {
  using Stop = FolderWalk::Stop;
  FolderWalk walk = WalkToFolder(folder, true, false);
  switch (walk.stop) {
    case Stop::Reached:
      return std::move(walk.fd);
    case Stop::LinkAtEnd:
      RefuseFolder(folder, "it is a symbolic link");
    case Stop::UnsafeLink:
      RefuseFolder(folder, "a symbolic link on its path lies in a folder others can write to");
    case Stop::OtherOwner:
      RefuseFolder(folder, "it belongs to another user");
    case Stop::OthersWrite:
      RefuseFolder(folder, "everyone may write to it");
    case Stop::Failed:
      if (walk.error == ENOTDIR || walk.error == EEXIST) RaiseFatalError(error::kPathFileAccessError);
      break;
    case Stop::Missing:  // never, since the walk makes what is missing
    case Stop::CannotMake:
      break;
  }
  RaiseFatalError(FileErrorFromErrno(walk.error));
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
  s.home = HomeFolder();
  return s;
}

std::filesystem::path GameFolderPath(const GameSurroundings& s) {
  const std::filesystem::path base = BaseFolder(s.xdgDataHome, s.home, ".local/share");
  if (base.empty()) RaiseFatalError(error::kPathNotFound);
  return base / "vostek";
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
