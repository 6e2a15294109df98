#pragma once
// How fast a call log asks for answers, judged as it is unpacked: a recording
// may make at most kMostCallsPerSecond calls for each second of recorded time
// it spans so far (its first kCallGraceSeconds counted as spanned from the
// start), so that replaying it costs what its length of play costs. A game in
// a window makes about 700 a second with keys alone, and about 4200 with a
// 1000 Hz mouse moved over the window all the time (each motion wakes it).

#include <cstdint>
#include <span>

namespace vostek {

inline constexpr std::int64_t kMostCallsPerSecond = 8000;
inline constexpr std::int64_t kCallGraceSeconds = 10;

class CallPace {
 public:
  // The log's next bytes (any piece; a call may run on into the next piece).
  // Nothing more is counted once the log is too fast.
  void Take(std::span<const std::uint8_t> bytes);
  bool TooFast() const { return tooFast_; }
  std::uint64_t Calls() const { return calls_; }
  // The recorded time the calls so far span, in microseconds.
  std::int64_t SpanMicros() const { return seenNow_ ? latest_ - first_ : 0; }

 private:
  void StartCall(std::uint8_t op);
  void EndField();

  std::uint64_t calls_ = 0;
  bool tooFast_ = false;
  // The current call's fields still to come ('S' the clock's signed
  // difference, 'V' a varint, 'B' a byte), and the varint being read.
  const char* fields_ = "";
  std::uint64_t value_ = 0;
  int shift_ = 0;
  std::int64_t now_ = 0, first_ = 0, latest_ = 0;
  bool seenNow_ = false;
};

}  // namespace vostek
