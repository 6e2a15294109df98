#include "results/score_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <span>

#include "platform/fatal_error.h"

namespace vostek {
namespace {

constexpr int kTableLines = 10;
constexpr std::size_t kColumns = kLineLength;
constexpr std::size_t kValueCount = kTableLines * kColumns;  // 430
constexpr std::size_t kFileBytes = kValueCount * 4;              // 1720

using FileBytes = std::array<std::uint8_t, kFileBytes>;

// Raises the numbered file error of a failed system call.
[[noreturn]] void RaiseFileError(int errnoValue) { RaiseFatalError(FileErrorFromErrno(errnoValue)); }

// The score file's one channel: opened for reading and writing (created empty when
// missing), or for reading only when the file may be read but not written. Closed
// on every way out; a failed close during a save is an error of its own.
class ScoreFile {
 public:
  explicit ScoreFile(const std::filesystem::path& file) {
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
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
  ScoreFile(const ScoreFile&) = delete;
  ScoreFile& operator=(const ScoreFile&) = delete;
  ~ScoreFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Reads up to bytes.size() bytes from the start; gives the number read.
  std::size_t ReadFromStart(std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        RaiseFileError(errno);
      }
      if (n == 0) break;  // end of file
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  // Writes all bytes from the start of the file, in place: nothing after them is
  // touched and the file is never shortened.
  void WriteFromStart(std::span<const std::uint8_t> bytes) {
    if (writeError_ != 0) RaiseFileError(writeError_);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        RaiseFileError(errno);
      }
      if (n == 0) RaiseFatalError(error::kDiskFull);
      done += static_cast<std::size_t>(n);
    }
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
  const std::size_t at = index * 4;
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
  const std::size_t at = index * 4;
  for (int b = 0; b < 4; ++b) bytes[at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(bits >> (8 * b));
}

}  // namespace

std::int16_t LineScore(std::string_view line) {
  std::string_view tail = line.size() > 5 ? line.substr(line.size() - 5) : line;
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

void LoadScoreTable(const std::filesystem::path& file, HighScoreTable& table) {
  FileBytes bytes{};  // what the file does not hold reads as zero bytes
  {
    ScoreFile channel(file);
    channel.ReadFromStart(bytes);
  }
  std::size_t index = 0;
  for (int line = 1; line <= kTableLines; ++line) {
    std::string& text = table[static_cast<std::size_t>(line)];
    text.assign(kColumns, '\0');
    for (std::size_t column = 0; column < kColumns; ++column, ++index)
      text[column] = static_cast<char>(CodeOfValue(ValueAt(bytes, index)));
  }
}

void SaveScoreTable(const std::filesystem::path& file, const HighScoreTable& table) {
  FileBytes bytes{};
  std::size_t index = 0;
  for (int line = 1; line <= kTableLines; ++line) {
    const std::string& text = table[static_cast<std::size_t>(line)];
    for (std::size_t column = 0; column < kColumns; ++column, ++index) {
      // Lines hold 43 characters; a shorter one (never loaded) is filled with code 0.
      const std::uint8_t code = column < text.size() ? static_cast<std::uint8_t>(text[column]) : 0;
      PutValue(bytes, index, static_cast<float>(code));
    }
  }
  ScoreFile channel(file);
  channel.WriteFromStart(bytes);
  channel.Close();
}

}  // namespace vostek
