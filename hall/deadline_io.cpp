// One wait for both directions: poll until ready or late, then read or write what can be.
#include "hall/deadline_io.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vostek::hall {

namespace {

// Waits until `fd` is ready for `events`; false when the deadline passed first.
// A poll that times out gives 0, which is no readiness: it ends the wait.
IoEnd WaitFor(int fd, short events, Deadline deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return IoEnd::kLate;
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1 << 30)));
    if (ready > 0) return IoEnd::kDone;  // ready, or hung up or failed: the read or write tells
    if (ready == 0) return IoEnd::kLate;
    if (errno != EINTR) return IoEnd::kFailed;
  }
}

}  // namespace

IoEnd ReadBy(int fd, Deadline deadline, std::size_t size, std::string& bytes) {
  char buffer[16384];
  while (bytes.size() < size) {
    if (const IoEnd waited = WaitFor(fd, POLLIN, deadline); waited != IoEnd::kDone) return waited;
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, size - bytes.size()));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return IoEnd::kFailed;
    if (n == 0) return IoEnd::kClosed;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return IoEnd::kDone;
}

IoEnd WriteBy(int fd, Deadline deadline, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    if (const IoEnd waited = WaitFor(fd, POLLOUT, deadline); waited != IoEnd::kDone) return waited;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return errno == EPIPE ? IoEnd::kClosed : IoEnd::kFailed;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return IoEnd::kDone;
}

}  // namespace vostek::hall
