// The ten best results: ordering, the new entry, and the score file read and saved.
#include "results/score_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/fatal_error.h"
#include "platform/one_based.h"
#include "platform/unique_fd.h"

namespace vostek {
namespace {

constexpr std::size_t kColumns = kLineLength;
constexpr std::size_t kFileBytes = kScoreFileBytes;

using FileBytes = ScoreFileBytes;

// Raises the numbered file error of a failed system call.
[[noreturn]] void RaiseFileError(int errnoValue) { RaiseFatalError(FileErrorFromErrno(errnoValue)); }

// Writes all bytes at `offset` of an open file, or raises its file error (a full
// disk or a file-size limit is 61).
void WriteAll(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(errno);
    }
    if (n == 0) RaiseFatalError(error::kDiskFull);
    done += static_cast<std::size_t>(n);
  }
}

// The score file's one channel: opened for reading and writing (created empty when
// missing), or for reading only when the file may be read but not written. Closed
// on every way out; a failed close during a save is an error of its own.
class ScoreFile {
 public:
  explicit ScoreFile(const std::filesystem::path& file) {
    fd_ = OpenOrCreate(file);
    if (fd_ >= 0) return;
    const int rwError = errno;
    if (rwError == EACCES || rwError == EPERM || rwError == EROFS) {
      fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd_ >= 0) {
        writeError_ = rwError;  // the first write fails with the refusal of the open
        return;
      }
    }
    // With O_CREAT a missing entry can only be a missing directory on the way.
    if (rwError == ENOENT) RaiseFatalError(error::kPathNotFound);
    RaiseFileError(rwError);
  }
  // A missing file is created as a new file of its own, never through a link
  // that leads nowhere: that is refused with the access error (ELOOP).
  static int OpenOrCreate(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
    fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);  // made meanwhile by another game
    if (fd < 0 && errno == ENOENT) errno = ELOOP;   // a dangling link
    return fd;
  }

  ScoreFile(const ScoreFile&) = delete;
  ScoreFile& operator=(const ScoreFile&) = delete;
  ~ScoreFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Reads up to bytes.size() bytes from the start; gives the number read.
  std::size_t ReadFromStart(std::span<std::uint8_t> bytes) const { return ReadAt(bytes, 0); }

  // Reads up to bytes.size() bytes from `offset`; gives the number read.
  std::size_t ReadAt(std::span<std::uint8_t> bytes, off_t offset) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        RaiseFileError(errno);
      }
      if (n == 0) break;  // end of file
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  // A file that may be read but not written fails here, before anything is
  // written, with the refusal its open met.
  void RequireWritable() const {
    if (writeError_ != 0) RaiseFileError(writeError_);
  }

  // Writes all bytes from the start of the file, in place: nothing after them is
  // touched and the file is never shortened. Not const: it changes the file.
  // NOLINTNEXTLINE(readability-make-member-function-const)
  void WriteFromStart(std::span<const std::uint8_t> bytes) {
    RequireWritable();
    WriteAll(fd_, bytes, 0);
  }

  struct stat Status() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) RaiseFileError(errno);
    return st;
  }

  // Closes now and reports a failure (a delayed write error shows here).
  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) RaiseFileError(errno);
  }

 private:
  int fd_ = -1;
  int writeError_ = 0;
};

// The character code a stored value stands for: the value rounded to the nearest
// whole number, an exact half to the even neighbour. The game only ever writes
// 0.0 to 255.0; anything that does not round into 0..255 (negative, huge,
// infinite, NaN) reads as code 0.
std::uint8_t CodeOfValue(float value) {
  const double v = value;  // exact
  if (!(v > -0.5 && v < 255.5)) {
    // -0.5 rounds to -0 (code 0); 255.5 rounds to 256 (refused). NaN lands here.
    return 0;
  }
  const double below = std::floor(v);
  const double fraction = v - below;
  double rounded = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded = below + 1.0;
  return static_cast<std::uint8_t>(rounded);
}

float ValueAt(const FileBytes& bytes, std::size_t index) {
  const std::size_t at = index * kScoreValueBytes;
  const std::uint32_t bits = static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                             static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
                             static_cast<std::uint32_t>(bytes[at + 3]) << 24;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void PutValue(FileBytes& bytes, std::size_t index, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const std::size_t at = index * kScoreValueBytes;
  for (int b = 0; b < 4; ++b) bytes[at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(bits >> (8 * b));
}

// A new file beside the old one, in the folder of the file it names (a symbolic
// link's target), removed again unless it has taken the old one's place.
class NewFileBeside {
 public:
  NewFileBeside() = default;
  NewFileBeside(const NewFileBeside&) = delete;
  NewFileBeside& operator=(const NewFileBeside&) = delete;
  ~NewFileBeside() {
    fd_.Reset();
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  // False when the folder may not be written to; raises any other error.
  bool Create(const std::filesystem::path& target) {
    path_ = (target.parent_path() / ("." + target.filename().string() + "-XXXXXX")).string();
    const int fd = ::mkstemp(path_.data());  // POSIX, so the web build has it too
    if (fd < 0) {
      const int e = errno;
      path_.clear();
      if (e == EACCES || e == EPERM || e == EROFS) return false;
      RaiseFileError(e);
    }
    fd_ = UniqueFd(fd);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return true;
  }

  int Fd() const { return fd_.Get(); }
  // Flushes it to the disk, closes it and renames it over `target`.
  void Replace(const std::filesystem::path& target) {
    if (::fsync(fd_.Get()) != 0 && errno != EINVAL) RaiseFileError(errno);
    if (::close(fd_.Release()) != 0 && errno != EINTR) RaiseFileError(errno);
    if (::rename(path_.c_str(), target.c_str()) != 0) RaiseFileError(errno);
    path_.clear();
  }

 private:
  std::string path_;
  UniqueFd fd_;
};

// The file the name leads to, through any symbolic links.
std::filesystem::path ResolvedPath(const std::filesystem::path& file) {
  char* resolved = ::realpath(file.c_str(), nullptr);
  if (resolved == nullptr) RaiseFileError(errno);
  std::filesystem::path path(resolved);
  std::free(resolved);
  return path;
}

// Flushes a folder's entries to the disk, where the system allows it.
void SyncFolder(const std::filesystem::path& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Valid()) ::fsync(fd.Get());
}

// All or nothing: the new table and every byte of the old file after it go into
// a new file beside the old one, with its mode and owner; only when that file is
// whole on the disk does it replace the old one, so a save stopped anywhere (a
// full disk, a size limit, a crash) leaves the old file byte for byte. False when
// no new file may be made in the folder.
bool ReplaceWhole(const std::filesystem::path& file, ScoreFile& old, const struct stat& status,
                  const FileBytes& bytes) {
  const std::filesystem::path target = ResolvedPath(file);
  NewFileBeside fresh;
  if (!fresh.Create(target)) return false;
  WriteAll(fresh.Fd(), bytes, 0);
  std::array<std::uint8_t, 16384> chunk;
  for (off_t at = kFileBytes;;) {
    const std::size_t got = old.ReadAt(chunk, at);
    if (got == 0) break;
    WriteAll(fresh.Fd(), std::span(chunk).first(got), at);
    at += static_cast<off_t>(got);
  }
  ::fchmod(fresh.Fd(), status.st_mode & 07777);
  if (::geteuid() == 0) {
    // Only the owner of all files can give the new one the old one's owner.
    [[maybe_unused]] const int ignored = ::fchown(fresh.Fd(), status.st_uid, status.st_gid);
  }
  fresh.Replace(target);
  SyncFolder(target.parent_path());
  RemoveStaleSaveCopies(target.parent_path(), target.filename().string());
  return true;
}

}  // namespace

std::int16_t LineScore(std::string_view line) {
  std::string_view tail = line.size() > kLineScoreRead ? line.substr(line.size() - kLineScoreRead) : line;
  while (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
  bool negative = false;
  if (!tail.empty() && tail.front() == '-') {
    negative = true;
    tail.remove_prefix(1);
  }
  // At most five digits remain, so this cannot overflow.
  std::int32_t value = 0;
  for (char c : tail) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  // Five digits can exceed a 16-bit score ("99999" in a foreign file): such a line
  // counts as the highest possible score instead of overflowing.
  if (value > 32767) value = 32767;
  return static_cast<std::int16_t>(value);
}

ScoreFileBytes EncodeScoreTable(const HighScoreTable& table) {
  FileBytes bytes{};
  std::size_t index = 0;
  for (int line = 1; line <= kTableLines; ++line) {
    const std::string& text = Row(table, line);
    for (std::size_t column = 0; column < kColumns; ++column, ++index) {
      // Lines hold 43 characters; a shorter one (never loaded) is filled with code 0.
      const std::uint8_t code = column < text.size() ? static_cast<std::uint8_t>(text[column]) : 0;
      PutValue(bytes, index, static_cast<float>(code));
    }
  }
  return bytes;
}

void DecodeScoreTable(std::span<const std::uint8_t> given, HighScoreTable& table) {
  FileBytes bytes{};  // what the file does not hold reads as zero bytes
  std::copy_n(given.begin(), std::min(given.size(), bytes.size()), bytes.begin());
  std::size_t index = 0;
  for (int line = 1; line <= kTableLines; ++line) {
    std::string& text = Row(table, line);
    text.assign(kColumns, '\0');
    for (std::size_t column = 0; column < kColumns; ++column, ++index)
      text[column] = static_cast<char>(CodeOfValue(ValueAt(bytes, index)));
  }
}

void LoadScoreTable(const std::filesystem::path& file, HighScoreTable& table) {
  FileBytes bytes{};
  std::size_t got = 0;
  {
    ScoreFile channel(file);
    got = channel.ReadFromStart(bytes);
  }
  DecodeScoreTable(std::span(bytes).first(got), table);
}

void SaveScoreTable(const std::filesystem::path& file, const HighScoreTable& table) {
  const FileBytes bytes = EncodeScoreTable(table);
  // The file is opened as it always was, so a file that may not be written fails
  // here with its report and stays as it was.
  ScoreFile channel(file);
  channel.RequireWritable();
  const struct stat status = channel.Status();
  if (!S_ISREG(status.st_mode) || !ReplaceWhole(file, channel, status, bytes)) {
    // Not a plain file (a device), or a folder where no new file may be made:
    // written in place.
    channel.WriteFromStart(bytes);
  }
  channel.Close();
}

}  // namespace vostek
