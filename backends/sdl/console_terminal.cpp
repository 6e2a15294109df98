// The terminal the game was started from, through the POSIX terminal calls.

#include "backends/sdl/console_terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace vostek {

// Standard input in key-at-a-time mode without echo while it lives.
class ConsoleTerminal::RawMode {
 public:
  explicit RawMode(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) != 0) {
      return;
    }
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  ~RawMode() {
    if (active_) {
      tcsetattr(fd_, TCSANOW, &saved_);
    }
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

ConsoleTerminal::ConsoleTerminal() = default;

ConsoleTerminal::~ConsoleTerminal() = default;

void ConsoleTerminal::Write(std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(STDOUT_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;  // the console is gone: nothing sensible to do
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

bool ConsoleTerminal::Interactive() { return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0; }

bool ConsoleTerminal::TakeKey() {
  if (!raw_ && isatty(STDIN_FILENO) != 0) {
    raw_ = std::make_unique<RawMode>(STDIN_FILENO);
  }
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, 0) <= 0 || (in.revents & POLLIN) == 0) {
    return false;
  }
  unsigned char byte = 0;
  return read(STDIN_FILENO, &byte, 1) == 1;
}

}  // namespace vostek
