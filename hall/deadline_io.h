#pragma once
// Reading and writing a pipe or socket with a deadline, for the replays'
// answers and requests: whoever is at the other end (a replay child, a worker)
// may be stuck or gone, and nobody waits for it past the deadline.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vostek::hall {

using Deadline = std::chrono::steady_clock::time_point;

enum class IoEnd : std::uint8_t {
  kDone,    // all asked for was read or written
  kClosed,  // the other end closed first (for a read, `bytes` holds what came)
  kLate,    // the deadline passed
  kFailed,  // an error
};

// Reads into `bytes` until it holds `size` bytes (kDone), the writer closes
// (kClosed), or the deadline passes (kLate).
IoEnd ReadBy(int fd, Deadline deadline, std::size_t size, std::string& bytes);
// Writes all of `bytes` by the deadline.
IoEnd WriteBy(int fd, Deadline deadline, std::span<const std::uint8_t> bytes);

}  // namespace vostek::hall
