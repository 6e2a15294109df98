// The call log read a byte at a time for its pace: calls counted, the clock followed.
#include "backends/recording/call_pace.h"

#include <algorithm>

#include "backends/recording/call_log_ops.h"

namespace vostek {

namespace {
constexpr std::int64_t kMicrosPerSecond = 1000000;
}  // namespace

void CallPace::StartCall(std::uint8_t op) {
  ++calls_;
  const std::int64_t spanned = std::max(SpanMicros(), kCallGraceSeconds * kMicrosPerSecond);
  // calls / seconds > most, in whole numbers: no call log comes near overflowing them.
  if (static_cast<std::int64_t>(calls_) * kMicrosPerSecond > kMostCallsPerSecond * spanned) tooFast_ = true;
  switch (op) {
    case call_log::kNow:
      fields_ = "S";
      break;
    case call_log::kLocal:
      fields_ = "VVVVV";
      break;
    case call_log::kEvent:
      fields_ = "BBVBV";
      break;
    default:
      fields_ = "";  // one byte in all, or not a call (the full reading refuses it)
      break;
  }
}

void CallPace::EndField() {
  if (*fields_ == 'S') {
    // As the log's reader adds it: wrapping, its range checked there.
    const auto difference = static_cast<std::int64_t>((value_ >> 1) ^ (~(value_ & 1) + 1));
    now_ = static_cast<std::int64_t>(static_cast<std::uint64_t>(now_) + static_cast<std::uint64_t>(difference));
    if (!seenNow_) first_ = latest_ = now_;
    seenNow_ = true;
    latest_ = std::max(latest_, now_);
  }
  ++fields_;
  value_ = 0;
  shift_ = 0;
}

void CallPace::Take(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) {
    if (tooFast_) return;
    if (*fields_ == '\0') {
      StartCall(b);
    } else if (*fields_ == 'B') {
      EndField();
    } else {
      if (shift_ < 64) value_ |= std::uint64_t{b & 0x7Fu} << shift_;
      shift_ += 7;
      if ((b & 0x80) == 0) EndField();
    }
  }
}

}  // namespace vostek
