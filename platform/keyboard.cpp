// The BIOS keyboard: key events into KeyTexts, the buffer and the typematic repeat.
#include "platform/keyboard.h"

#include <limits>

#include "platform/codepage.h"
#include "platform/key_codes.h"

namespace vostek {

std::int64_t Typematic::DelayMicros() const { return (delayCode + 1) * 250000LL; }

std::int64_t Typematic::PeriodMicros() const {
  // The 8042's rate: (8 + A) * 2^B * 4.17 ms, A = bits 0-2, B = bits 3-4 of the code.
  const int a = rateCode & 7, b = (rateCode >> 3) & 3;
  return (8 + a) * (1LL << b) * 1000000 / 240;
}

namespace {

// The KeyText of a key that is not typed as text; empty for keys the BIOS does not report.
KeyText KeyTextOf(HostKey key) {
  const key::HostKeyCode* code = key::FindHostKeyCode(key);
  if (!code) return {};
  if (code->character != 0) return KeyText(1, code->character);
  KeyText t(2, '\0');
  t[1] = static_cast<char>(code->scan);
  return t;
}

}  // namespace

void Keyboard::Feed(const HostEvent& event, std::int64_t micros) {
  switch (event.type) {
    case HostEvent::Type::KeyDown: {
      if (event.repeat) return;  // the repeat is made here, not by the host
      if (event.key == HostKey::Character) {
        pendingPhysical_ = event.physical;
        return;
      }
      KeyText text = KeyTextOf(event.key);
      if (!text.empty()) Press(event.physical, std::move(text), micros);
      return;
    }
    case HostEvent::Type::Text: {
      // The text of a host repeat (marked by the host, as the key-down before it
      // was) is no new press either: only the typematic here repeats.
      if (event.repeat) return;
      const auto byte = UnicodeToCodePage(event.character);
      const int physical = pendingPhysical_;
      pendingPhysical_ = -1;
      if (!byte) return;
      Press(physical, KeyText(1, static_cast<char>(*byte)), micros);
      return;
    }
    case HostEvent::Type::KeyUp:
      if (event.physical == heldPhysical_) heldPhysical_ = -1;
      if (event.physical == pendingPhysical_) pendingPhysical_ = -1;
      return;
    case HostEvent::Type::Quit:
    case HostEvent::Type::FocusLost:
    case HostEvent::Type::FocusGained:
      return;
  }
}

void Keyboard::Press(int physical, KeyText text, std::int64_t micros) {
  Push(text);
  // Only the last key pressed repeats; text without a key (an input method) does not.
  heldPhysical_ = physical;
  heldText_ = std::move(text);
  nextRepeat_ = micros + typematic_.DelayMicros();
}

void Keyboard::Repeat(std::int64_t micros) {
  if (heldPhysical_ < 0) return;
  const std::int64_t period = typematic_.PeriodMicros();
  for (std::size_t n = 0; nextRepeat_ <= micros; ++n) {
    if (n == kBufferKeys) {  // the game was away for long: the buffer is full anyway
      nextRepeat_ = micros + period;
      break;
    }
    Push(heldText_);
    nextRepeat_ += period;
  }
}

std::int64_t Keyboard::NextRepeatMicros() const {
  return heldPhysical_ < 0 ? std::numeric_limits<std::int64_t>::max() : nextRepeat_;
}

void Keyboard::Push(const KeyText& text) {
  if (buffer_.size() < kBufferKeys) buffer_.push_back(text);  // a full buffer drops the key
}

KeyText Keyboard::Take() {
  if (buffer_.empty()) return {};
  KeyText t = std::move(buffer_.front());
  buffer_.pop_front();
  return t;
}

}  // namespace vostek
