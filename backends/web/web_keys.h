#pragma once
// Key translation for the browser backend, kept free of the browser so that it
// can be tested natively.

#include <string_view>

#include "platform/host/host.h"

namespace vostek {

// The HostKey of a browser key event: `code` (KeyboardEvent.code) says where the
// key is, `key` (KeyboardEvent.key) what the layout makes of it. Enter, keypad
// Enter, Backspace, Escape, Tab, the arrows and the other keys without a
// character go by `code`; the keypad gives navigation keys when the layout says
// so (NumLock off) and characters otherwise; any other key that types one
// character is a Character key.
HostKey HostKeyOfWebKey(std::string_view code, std::string_view key);

// The one character `key` (UTF-8) types, or 0 when it names a key ("Shift",
// "Dead") or holds more than one character.
char32_t CharacterOfWebKey(std::string_view key);

}  // namespace vostek
