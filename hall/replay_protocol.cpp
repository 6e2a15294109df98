// Length-prefixed messages over the worker's socket.
#include "hall/replay_protocol.h"

#include <algorithm>

namespace vostek::hall {

// On a short head or a size above `most`, `bytes` stays as it was. An oversized payload is left
// unread in the socket, so no further message can be read from it.
IoEnd ReadMessage(int fd, Deadline deadline, std::size_t most, std::string& bytes) {
  std::string head;
  if (const IoEnd end = ReadBy(fd, deadline, 4, head); end != IoEnd::kDone) return end;
  // Lowest byte first: 02 01 00 00 gives 2 + 1 * 256 = 258.
  std::size_t size = 0;
  for (int i = 0; i < 4; ++i)
    size |= std::size_t{static_cast<std::uint8_t>(head[static_cast<std::size_t>(i)])} << (8 * i);
  if (size > most) return IoEnd::kFailed;
  bytes.clear();
  bytes.reserve(size);
  return ReadBy(fd, deadline, size, bytes);
}

namespace {

void Put32(std::uint8_t* out, std::size_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

IoEnd WriteMessage(int fd, Deadline deadline, std::span<const std::uint8_t> bytes) {
  std::uint8_t head[4];
  Put32(head, bytes.size());
  if (const IoEnd end = WriteBy(fd, deadline, head); end != IoEnd::kDone) return end;
  return WriteBy(fd, deadline, bytes);
}

IoEnd WriteRequest(int fd, Deadline deadline, int pictureOfRound, std::span<const std::uint8_t> recording) {
  std::uint8_t head[4 + kRequestHead];
  // The length counts the round's 4 bytes but not itself: a recording of 1000 bytes is announced
  // as 1004, and 1008 bytes go out.
  Put32(head, kRequestHead + recording.size());
  Put32(head + 4, static_cast<std::size_t>(std::max(pictureOfRound, 0)));
  if (const IoEnd end = WriteBy(fd, deadline, head); end != IoEnd::kDone) return end;
  return WriteBy(fd, deadline, recording);
}

bool ReadRequest(const std::string& message, ReplayRequest& request) {
  if (message.size() < kRequestHead) return false;
  std::uint32_t round = 0;
  for (std::size_t i = 0; i < kRequestHead; ++i)
    round |= std::uint32_t{static_cast<std::uint8_t>(message[i])} << (8 * i);
  // No recording holds more rounds than an int counts.
  request.pictureOfRound = static_cast<int>(std::min<std::uint32_t>(round, 1u << 30));
  // A view into `message`, not a copy: the message must outlive the request unchanged. A message
  // of exactly 4 bytes gives an empty recording and still counts as a request.
  request.recording = {reinterpret_cast<const std::uint8_t*>(message.data()) + kRequestHead,
                       message.size() - kRequestHead};
  return true;
}

}  // namespace vostek::hall
