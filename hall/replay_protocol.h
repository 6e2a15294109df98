#pragma once
// Between the hall and a replay worker: one socket, the worker's descriptor 3,
// carrying messages of a 4-byte length (little-endian) and that many bytes.
// The worker's first message says whether it is ready (empty) or why not;
// then the hall sends a request and the worker answers (EncodeAnswer), one
// run at a time. A request is the round whose picture is asked for (4 bytes,
// 0 for none) and the recording.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "hall/deadline_io.h"

namespace vostek::hall {

inline constexpr int kWorkerSocket = 3;
// An answer (hall/confined_replay.h) is never longer, nor a recording (the hall's settings bound it).
inline constexpr std::size_t kLargestWorkerMessage = 1 << 20;
inline constexpr std::size_t kRequestHead = 4;

// A request's parts; false for one too short to hold its head.
struct ReplayRequest {
  int pictureOfRound = 0;
  std::span<const std::uint8_t> recording;
};
bool ReadRequest(const std::string& message, ReplayRequest& request);

// One message, whole by the deadline; kFailed for one longer than `most`.
IoEnd ReadMessage(int fd, Deadline deadline, std::size_t most, std::string& bytes);
IoEnd WriteMessage(int fd, Deadline deadline, std::span<const std::uint8_t> bytes);
// One message of a request: its head, then the recording.
IoEnd WriteRequest(int fd, Deadline deadline, int pictureOfRound, std::span<const std::uint8_t> recording);
inline IoEnd WriteMessage(int fd, Deadline deadline, const std::string& bytes) {
  return WriteMessage(fd, deadline, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace vostek::hall
