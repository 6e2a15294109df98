#pragma once
// Files read with a bound: opened without blocking (a FIFO with no writer, a
// device), refused unless they are plain files, and never read past a limit that
// is checked against the file's size before anything is allocated.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/unique_fd.h"

namespace vostek {

enum class PlainFileStatus {
  kRead,      // the bytes are there
  kMissing,   // no such file
  kNotPlain,  // a folder, a FIFO, a device, a socket
  kTooLarge,  // longer than the limit
  kFailed,    // any other failure to open or read; the errno is given
};

// Opens `file` for reading without blocking and without becoming its terminal;
// not valid unless it is a plain file. `status` and `error` (an errno value) say
// why not. The descriptor reads as a blocking one would.
UniqueFd OpenPlainFile(const std::filesystem::path& file, PlainFileStatus& status, int& error);

struct PlainFileBytes {
  PlainFileStatus status = PlainFileStatus::kFailed;
  int error = 0;  // the errno of kFailed
  std::vector<std::uint8_t> bytes;
};

// The whole of a plain file of at most `limit` bytes, read in pieces.
PlainFileBytes ReadPlainFile(const std::filesystem::path& file, std::size_t limit);

// Reads up to `size` bytes, retrying after signals; the number read (fewer only
// at the end of the file), or -1 with errno set.
long ReadSome(int fd, std::uint8_t* into, std::size_t size);

// What a refused file is, in words: "a folder", "a FIFO", "a device", ...
const char* PlainFileRefusal(const std::filesystem::path& file, PlainFileStatus status);

}  // namespace vostek
