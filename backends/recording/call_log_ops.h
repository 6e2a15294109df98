#pragma once
// The call log's operation bytes: each entry of the log starts with one, then
// its fields (numbers as LEB128 varints, signed ones zigzagged).

#include <cstdint>

namespace vostek::call_log {

enum Op : std::uint8_t {
  kNow = 1,             // the clock: a signed difference from the last answer
  kLocal = 2,           // the local time: year, month, day, micros since midnight, host moment
  kNoEvent = 3,         // no event waiting
  kEvent = 4,           // an event: type, key (a byte each), physical (signed), repeat (a byte), character
  kNotInteractive = 5,  // the console's state
  kInteractive = 6,
  kNoConsoleKey = 7,  // no key pressed in the terminal
  kConsoleKey = 8,
};

}  // namespace vostek::call_log
