#include "platform/keyboard.h"

#include <limits>

#include "platform/codepage.h"

namespace vostek {

std::int64_t Typematic::DelayMicros() const { return (delayCode + 1) * 250000LL; }

std::int64_t Typematic::PeriodMicros() const {
  // The 8042's rate: (8 + A) * 2^B * 4.17 ms, A = bits 0-2, B = bits 3-4 of the code.
  const int a = rateCode & 7, b = (rateCode >> 3) & 3;
  return (8 + a) * (1LL << b) * 1000000 / 240;
}

int ScanCodeOf(HostKey key) {
  switch (key) {
    case HostKey::Up:
      return 72;
    case HostKey::Down:
      return 80;
    case HostKey::Left:
      return 75;
    case HostKey::Right:
      return 77;
    case HostKey::Home:
      return 71;
    case HostKey::End:
      return 79;
    case HostKey::PageUp:
      return 73;
    case HostKey::PageDown:
      return 81;
    case HostKey::Insert:
      return 82;
    case HostKey::Delete:
      return 83;
    case HostKey::Keypad5:
      return 76;
    case HostKey::F1:
    case HostKey::F2:
    case HostKey::F3:
    case HostKey::F4:
    case HostKey::F5:
    case HostKey::F6:
    case HostKey::F7:
    case HostKey::F8:
    case HostKey::F9:
    case HostKey::F10:
      return 59 + (static_cast<int>(key) - static_cast<int>(HostKey::F1));
    case HostKey::F11:
      return 133;
    case HostKey::F12:
      return 134;
    default:
      return 0;
  }
}

namespace {

// The KeyText of a key that is not typed as text; empty for keys the BIOS does not report.
KeyText KeyTextOf(HostKey key) {
  switch (key) {
    case HostKey::Enter:
    case HostKey::KeypadEnter:
      return KeyText(1, '\r');
    case HostKey::Backspace:
      return KeyText(1, '\b');
    case HostKey::Escape:
      return KeyText(1, '\x1b');
    case HostKey::Tab:
      return KeyText(1, '\t');
    default:
      break;
  }
  const int scan = ScanCodeOf(key);
  if (scan == 0) return {};
  KeyText t(2, '\0');
  t[1] = static_cast<char>(scan);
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
