// The walk: openat part by part, mkdirat where asked, links followed only in
// folders that only their owner (this user or the system) can change, or with
// the sticky bit, where only an entry's owner can replace it.
#include "platform/folder_walk.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace vostek {

namespace {

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// Judges the opened folder holding the link, not the link itself; a failed fstat counts as no.
// With root as owner, mode 0755 or 1777 passes and 0775 does not.
bool SafeToFollowIn(int folderFd) {
  struct stat st {};
  if (::fstat(folderFd, &st) != 0) return false;
  const bool owner = st.st_uid == 0 || st.st_uid == ::geteuid();
  return owner && ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0);
}

FolderWalk Stopped(FolderWalk::Stop stop, int error = 0) {
  FolderWalk out;
  out.stop = stop;
  out.error = error;
  return out;
}

}  // namespace

FolderWalk WalkToFolder(const std::filesystem::path& folder, bool create, bool linkAtEnd) {
  using Stop = FolderWalk::Stop;
  UniqueFd at(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!at.Valid()) return Stopped(Stop::Failed, errno);
  std::vector<std::filesystem::path> pieces;
  for (const std::filesystem::path& piece : folder.relative_path()) {
    // A trailing slash yields an empty part; dropping it keeps `last` on the real final name, so
    // "/a/b/" ends at "b".
    if (!piece.empty() && piece != ".") pieces.push_back(piece);
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const bool last = i + 1 == pieces.size();
    const char* name = pieces[i].c_str();
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    UniqueFd next(::openat(at.Get(), name, kFlags | O_NOFOLLOW));
    if (!next.Valid() && errno == ENOENT) {
      if (!create) return Stopped(Stop::Missing);
      // EEXIST is accepted because another process may make the folder first; the reopening below
      // then judges whatever stands there.
      if (::mkdirat(at.Get(), name, 0700) != 0 && errno != EEXIST) return Stopped(Stop::CannotMake, errno);
      next = UniqueFd(::openat(at.Get(), name, kFlags | O_NOFOLLOW));
    }
    if (!next.Valid()) {
      // Saved here because fstatat may overwrite errno.
      int e = errno;
      struct stat st {};
      // O_NOFOLLOW together with O_DIRECTORY can report a link as either error, and a plain file
      // also gives ENOTDIR, so only the entry's own type tells them apart.
      if ((e == ELOOP || e == ENOTDIR) && ::fstatat(at.Get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(st.st_mode)) {
        if (last && !linkAtEnd) return Stopped(Stop::LinkAtEnd);
        if (!SafeToFollowIn(at.Get())) return Stopped(Stop::UnsafeLink);
        next = UniqueFd(::openat(at.Get(), name, kFlags));
        e = errno;
      }
      // A dangling link lands here with ENOENT: Missing without `create`, otherwise Failed, since
      // nothing is made in a link's place.
      if (!next.Valid()) return Stopped(e == ENOENT && !create ? Stop::Missing : Stop::Failed, e);
    }
    at = std::move(next);
  }
  struct stat st {};
  // Checks the descriptor that is handed out, so a later rename of the path cannot change what was
  // checked.
  if (::fstat(at.Get(), &st) != 0) return Stopped(Stop::Failed, errno);
  if (st.st_uid != ::geteuid()) return Stopped(Stop::OtherOwner);
  // Only write permission for others counts: 0775 passes, 0777 and 1777 stop.
  if ((st.st_mode & S_IWOTH) != 0) return Stopped(Stop::OthersWrite);
  FolderWalk out = Stopped(Stop::Reached);
  out.fd = std::move(at);
  return out;
}

// A relative `xdgHome` is passed over like an empty one.
std::filesystem::path BaseFolder(const std::string& xdgHome, const std::string& home, const char* underHome) {
  if (IsAbsolute(xdgHome)) return std::filesystem::path(xdgHome);
  if (IsAbsolute(home)) return std::filesystem::path(home) / underHome;
  return {};
}

std::string HomeFolder() {
  // A HOME that is set but empty is returned as it is, without asking the password database.
  if (const char* v = std::getenv("HOME")) return v;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // An unknown user is no error to getpwuid_r: it returns 0 and leaves `found` null.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
  return found->pw_dir != nullptr ? found->pw_dir : "";
}

}  // namespace vostek
