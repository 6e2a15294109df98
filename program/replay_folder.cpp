// The data files copied into the replay's scratch folder.
#include "program/replay_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/assets.h"
#include "platform/plain_file.h"

namespace vostek {

namespace fs = std::filesystem;

// Copies one file through a 64 KiB buffer: the source is opened before the target is created, so a
// missing source leaves no empty target. The first failure ends the copy with its reason in `why`,
// and what was already written stays.
bool CopyDataFile(const fs::path& from, const fs::path& to, std::string& why) {
  PlainFileStatus status;
  int error;
  const UniqueFd in = OpenPlainFile(from, status, error);
  if (status == PlainFileStatus::kMissing) return true;
  if (!in.Valid()) {
    why = status == PlainFileStatus::kNotPlain ? PlainFileRefusal(from, status) : std::strerror(error);
    return false;
  }
  // O_EXCL turns a target that already exists into an error instead of overwriting it.
  const UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.Valid()) {
    why = std::strerror(errno);
    return false;
  }
  std::vector<std::uint8_t> piece(1 << 16);
  for (std::size_t copied = 0; copied < kMaxDataFileRead;) {
    const long got = ReadSome(in.Get(), piece.data(), std::min(piece.size(), kMaxDataFileRead - copied));
    if (got < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    // A write may take less than asked: of 65536 bytes, 40000 may go first, then 25536 from offset
    // 40000.
    for (long done = 0; done < got;) {
      const ssize_t n = ::write(out.Get(), piece.data() + done, static_cast<std::size_t>(got - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        why = std::strerror(errno);
        return false;
      }
      done += n;
    }
    copied += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace vostek
