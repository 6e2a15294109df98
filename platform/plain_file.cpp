// Bounded reading of plain files: no open that can block, no read without a limit.

#include "platform/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vostek {

UniqueFd OpenPlainFile(const std::filesystem::path& file, PlainFileStatus& status, int& error) {
  UniqueFd fd;
  for (;;) {
    // O_NONBLOCK: a FIFO with no writer or a device opens at once instead of
    // waiting; it is refused below before anything is read.
    fd = UniqueFd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // A signal can interrupt the open itself, so only EINTR tries again; any other failure leaves
    // the loop with errno still set for the code below.
    if (fd.Valid() || errno != EINTR) break;
  }
  error = 0;
  if (!fd.Valid()) {
    error = errno;
    // ENOENT also covers a missing folder on the way to the file or a symbolic link that leads
    // nowhere.
    status = error == ENOENT ? PlainFileStatus::kMissing : PlainFileStatus::kFailed;
    return {};
  }
  struct stat st {};
  // The type is taken from the open descriptor, not the path, so a file swapped in under the same
  // name after the open cannot pass for the one checked.
  if (::fstat(fd.Get(), &st) != 0) {
    error = errno;
    status = PlainFileStatus::kFailed;
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    status = PlainFileStatus::kNotPlain;
    return {};
  }
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  status = PlainFileStatus::kRead;
  return fd;
}

long ReadSome(int fd, std::uint8_t* into, std::size_t size) {
  std::size_t done = 0;
  // One read may give fewer bytes than asked for, so only a result of 0 counts as the end. An
  // error after some bytes gives -1, and the count so far is lost.
  while (done < size) {
    const ssize_t n = ::read(fd, into + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

PlainFileBytes ReadPlainFile(const std::filesystem::path& file, std::size_t limit) {
  PlainFileBytes result;
  const UniqueFd fd = OpenPlainFile(file, result.status, result.error);
  if (!fd.Valid()) return result;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    result.error = errno;
    result.status = PlainFileStatus::kFailed;
    return result;
  }
  // The sign is tested first, because a negative size cast to unsigned would become a huge one.
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > limit) {
    result.status = PlainFileStatus::kTooLarge;
    return result;
  }
  // The size is only a first guess (the file may grow or shrink meanwhile): read
  // in pieces up to one byte past the limit.
  constexpr std::size_t kPiece = 1 << 16;
  result.bytes.reserve(static_cast<std::size_t>(st.st_size));
  for (;;) {
    const std::size_t at = result.bytes.size();
    // `at` is never above `limit` here, since a longer result has already returned. With a limit
    // of 100 the first piece asks for 101 bytes: 100 received is a whole file, 101 is too large.
    const std::size_t want = std::min(kPiece, limit + 1 - at);
    result.bytes.resize(at + want);
    const long got = ReadSome(fd.Get(), result.bytes.data() + at, want);
    if (got < 0) {
      result.error = errno;
      result.status = PlainFileStatus::kFailed;
      result.bytes.clear();
      return result;
    }
    result.bytes.resize(at + static_cast<std::size_t>(got));
    if (result.bytes.size() > limit) {
      result.status = PlainFileStatus::kTooLarge;
      result.bytes.clear();
      return result;
    }
    // ReadSome comes up short only at the end of the file. A file of exactly 65536 bytes under a
    // larger limit takes a second pass, which gets 0.
    if (static_cast<std::size_t>(got) < want) break;
  }
  result.status = PlainFileStatus::kRead;
  return result;
}

const char* PlainFileRefusal(const std::filesystem::path& file, PlainFileStatus status) {
  switch (status) {
    case PlainFileStatus::kRead:
      return "a plain file";
    case PlainFileStatus::kMissing:
      return "missing";
    case PlainFileStatus::kTooLarge:
      return "too large";
    case PlainFileStatus::kFailed:
      return "unreadable";
    case PlainFileStatus::kNotPlain:
      break;
  }
  // The path is looked up again just for the wording; it may have changed since the refusal, hence
  // the general answers.
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return "not a plain file";
  if (S_ISDIR(st.st_mode)) return "a folder, not a file";
  if (S_ISFIFO(st.st_mode)) return "a FIFO, not a plain file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device, not a plain file";
  if (S_ISSOCK(st.st_mode)) return "a socket, not a plain file";
  return "not a plain file";
}

}  // namespace vostek
