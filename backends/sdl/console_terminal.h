#pragma once
// The terminal the game was started from: console output, and single keys read
// from it without echo for the error report's key wait.

#include <memory>
#include <string_view>

namespace vostek {

class ConsoleTerminal {
 public:
  ConsoleTerminal();
  ~ConsoleTerminal();
  ConsoleTerminal(const ConsoleTerminal&) = delete;
  ConsoleTerminal& operator=(const ConsoleTerminal&) = delete;

  // Writes all of `text` to standard output (nothing more once it is gone).
  static void Write(std::string_view text);
  // True when standard input and output are both a terminal.
  static bool Interactive();
  // Takes one byte from standard input without waiting. The first call puts the
  // terminal into key-at-a-time mode without echo; it stays so until the end of
  // this object, so keys pressed between calls are not echoed either.
  bool TakeKey();

 private:
  class RawMode;
  std::unique_ptr<RawMode> raw_;
};

}  // namespace vostek
