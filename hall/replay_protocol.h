#pragma once
// Between the hall and a replay worker: one socket, the worker's descriptor 3,
// carrying messages of a 4-byte length (little-endian) and that many bytes.
// The worker's first message says whether it is ready (empty) or why not;
// then the hall sends a recording and the worker answers (EncodeAnswer), one
// run at a time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "hall/deadline_io.h"

namespace vostek::hall {

inline constexpr int kWorkerSocket = 3;
// An answer (hall/confined_replay.h) is never longer; a recording is bounded by the hall's settings.
inline constexpr std::size_t kLargestWorkerMessage = 1 << 20;

// One message, whole by the deadline; kFailed for one longer than `most`.
IoEnd ReadMessage(int fd, Deadline deadline, std::size_t most, std::string& bytes);
IoEnd WriteMessage(int fd, Deadline deadline, std::span<const std::uint8_t> bytes);
inline IoEnd WriteMessage(int fd, Deadline deadline, const std::string& bytes) {
  return WriteMessage(fd, deadline, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace vostek::hall
