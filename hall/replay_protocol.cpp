// Length-prefixed messages over the worker's socket.
#include "hall/replay_protocol.h"

namespace vostek::hall {

IoEnd ReadMessage(int fd, Deadline deadline, std::size_t most, std::string& bytes) {
  std::string head;
  if (const IoEnd end = ReadBy(fd, deadline, 4, head); end != IoEnd::kDone) return end;
  std::size_t size = 0;
  for (int i = 0; i < 4; ++i)
    size |= std::size_t{static_cast<std::uint8_t>(head[static_cast<std::size_t>(i)])} << (8 * i);
  if (size > most) return IoEnd::kFailed;
  bytes.clear();
  bytes.reserve(size);
  return ReadBy(fd, deadline, size, bytes);
}

IoEnd WriteMessage(int fd, Deadline deadline, std::span<const std::uint8_t> bytes) {
  const std::uint8_t head[4] = {static_cast<std::uint8_t>(bytes.size()), static_cast<std::uint8_t>(bytes.size() >> 8),
                                static_cast<std::uint8_t>(bytes.size() >> 16),
                                static_cast<std::uint8_t>(bytes.size() >> 24)};
  if (const IoEnd end = WriteBy(fd, deadline, head); end != IoEnd::kDone) return end;
  return WriteBy(fd, deadline, bytes);
}

}  // namespace vostek::hall
