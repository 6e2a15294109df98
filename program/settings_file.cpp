// The settings file found, read, mended and written, walking its folders one by
// one from the root (openat), as the game folder is walked: what is checked is
// what is used, and a link is followed only where nobody else could have put it.
#include "program/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/folder_walk.h"
#include "platform/unique_fd.h"

namespace vostek {

namespace {

// A settings file is a few short lines; reading stops after this many bytes,
// which the parser then refuses.
constexpr std::size_t kReadLimit = 4097;

// The settings' folder opened, or why not: `missing` when a part of it does not
// exist (and was not to be made), else `why` says what is wrong.
struct OpenedFolder {
  UniqueFd fd;
  bool missing = false;
  std::string why;
};

OpenedFolder OpenFolder(const std::filesystem::path& folder, bool create) {
  using Stop = FolderWalk::Stop;
  FolderWalk walk = WalkToFolder(folder, create, true);
  OpenedFolder out;
  switch (walk.stop) {
    case Stop::Reached:
      out.fd = std::move(walk.fd);
      break;
    case Stop::Missing:
      out.missing = true;
      break;
    case Stop::CannotMake:
      out.why = std::string("its folder cannot be made: ") + std::strerror(walk.error);
      break;
    case Stop::Failed:
      out.why = walk.error == ENOTDIR ? "a part of its path is not a folder" : std::strerror(walk.error);
      break;
    case Stop::LinkAtEnd:  // allowed here
    case Stop::UnsafeLink:
      out.why = "a symbolic link on its path lies in a folder others can write to";
      break;
    case Stop::OtherOwner:
      out.why = "its folder belongs to another user";
      break;
    case Stop::OthersWrite:
      out.why = "everyone may write to its folder";
      break;
  }
  return out;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the settings as `name` into the opened folder, beside and then over
// the old file.
bool WriteInto(int folderFd, const std::string& name, const HostSettings& settings, std::string& why) {
  const std::string fresh = name + ".new";
  const char* freshName = fresh.c_str();
  const char* fileName = name.c_str();
  ::unlinkat(folderFd, freshName, 0);
  UniqueFd out(::openat(folderFd, freshName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.Valid()) {
    why = std::strerror(errno);
    return false;
  }
  if (!WriteAll(out.Get(), FormatSettings(settings)) || ::fsync(out.Get()) != 0 || ::close(out.Release()) != 0) {
    why = std::strerror(errno);
    ::unlinkat(folderFd, freshName, 0);
    return false;
  }
  if (::renameat(folderFd, freshName, folderFd, fileName) != 0) {
    const int e = errno;
    ::unlinkat(folderFd, freshName, 0);
    why = e == EISDIR || e == ENOTEMPTY || e == EEXIST ? "a folder is in its place" : std::strerror(e);
    return false;
  }
  ::fsync(folderFd);  // the rename itself kept
  return true;
}

// What lies at the file's name, read when it is a file of the user's.
enum class Found { Nothing, Settings, Damaged, Folder, NotAFile };

Found Read(int folderFd, const char* name, std::string& text) {
  struct stat st {};
  if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Found::Nothing : Found::NotAFile;
  if (S_ISDIR(st.st_mode)) return Found::Folder;
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return Found::NotAFile;
  // Never blocks, should a pipe have taken the file's place since.
  UniqueFd in(::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!in.Valid() || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return Found::NotAFile;
  std::array<char, kReadLimit> buffer{};
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(in.Get(), buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Found::Damaged;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.assign(buffer.data(), got);
  return Found::Settings;
}

}  // namespace

SettingsPlace ThisProcessSettingsPlace() {
  SettingsPlace p;
  if (const char* v = std::getenv("XDG_CONFIG_HOME")) p.xdgConfigHome = v;
  p.home = HomeFolder();
  return p;
}

std::filesystem::path SettingsFilePath(const SettingsPlace& place) {
  const std::filesystem::path base = BaseFolder(place.xdgConfigHome, place.home, ".config");
  return base.empty() ? base : base / "vostek/settings";
}

HostSettings LoadSettings(const std::filesystem::path& file, std::FILE* complaints) {
  const HostSettings defaults;
  if (file.empty()) return defaults;
  const OpenedFolder folder = OpenFolder(file.parent_path(), false);
  if (folder.missing) return defaults;
  if (!folder.fd.Valid()) {
    std::fprintf(complaints, "vostek: the settings file %s is not used: %s\n", file.c_str(), folder.why.c_str());
    return defaults;
  }
  std::string text;
  const char* what = nullptr;
  const std::string name = file.filename();
  switch (Read(folder.fd.Get(), name.c_str(), text)) {
    case Found::Nothing:
      return defaults;
    case Found::Settings:
      if (const std::optional<HostSettings> settings = ParseSettings(text)) return *settings;
      what = "is damaged";
      break;
    case Found::Damaged:
      what = "cannot be read";
      break;
    case Found::NotAFile:
      what = "is not a file of yours";
      break;
    case Found::Folder:
      std::fprintf(complaints,
                   "vostek: the settings file %s is a folder: it is left alone, and the defaults are used\n",
                   file.c_str());
      return defaults;
  }
  std::string why;
  if (WriteInto(folder.fd.Get(), name, defaults, why)) {
    std::fprintf(complaints, "vostek: the settings file %s %s: it is written anew with the defaults\n", file.c_str(),
                 what);
  } else {
    std::fprintf(complaints, "vostek: the settings file %s %s, and it could not be written anew: %s\n", file.c_str(),
                 what, why.c_str());
  }
  return defaults;
}

bool SaveSettings(const std::filesystem::path& file, const HostSettings& settings, std::string& why) {
  if (file.empty()) {
    why = "there is no home folder";
    return false;
  }
  const OpenedFolder folder = OpenFolder(file.parent_path(), true);
  if (!folder.fd.Valid()) {
    why = folder.why;
    return false;
  }
  return WriteInto(folder.fd.Get(), file.filename(), settings, why);
}

KeptSettings::KeptSettings(std::filesystem::path file)
    : file_(std::move(file)), settings_(LoadSettings(file_, stderr)) {}

void KeptSettings::Keep() {
  std::string why;
  if (!SaveSettings(file_, settings_, why))
    std::fprintf(stderr, "vostek: the settings could not be kept in %s: %s\n", file_.c_str(), why.c_str());
}

}  // namespace vostek
