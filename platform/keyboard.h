#pragma once
// The BIOS keyboard, modelled: a 15-key buffer of KeyTexts, key events turned into
// KeyTexts (characters in code page 865, other keys as 0 + BIOS scan code), and the
// typematic repeat made here from key-down and key-up: only the last key pressed
// repeats, at the delay and rate last set; host auto-repeat is ignored.

#include <cstdint>
#include <deque>
#include <string>

#include "platform/host/host.h"

namespace vostek {

using KeyText = std::string;  // 0, 1 or 2 bytes

struct Typematic {
  int delayCode = 1;    // 0-3: 250, 500, 750, 1000 ms
  int rateCode = 0x0B;  // 0-31: 30.0 down to 2.0 repeats per second; 0Bh is 10.9
  std::int64_t DelayMicros() const;
  std::int64_t PeriodMicros() const;
};

class Keyboard {
 public:
  static constexpr std::size_t kBufferKeys = 15;

  void SetTypematic(const Typematic& t) { typematic_ = t; }

  // Feeds one host event that happened at `micros`.
  void Feed(const HostEvent& event, std::int64_t micros);
  // Adds the repeats of the held key that are due by `micros`.
  void Repeat(std::int64_t micros);
  // Host moment of the next repeat, or INT64_MAX.
  std::int64_t NextRepeatMicros() const;

  bool Empty() const { return buffer_.empty(); }
  KeyText Take();
  void Clear() { buffer_.clear(); }

 private:
  void Press(int physical, KeyText text, std::int64_t micros);
  void Push(const KeyText& text);

  Typematic typematic_;
  std::deque<KeyText> buffer_;
  int pendingPhysical_ = -1;  // a Character key waiting for its Text event
  int heldPhysical_ = -1;     // the key that repeats
  KeyText heldText_;
  std::int64_t nextRepeat_ = 0;
};

}  // namespace vostek
