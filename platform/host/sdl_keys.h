#pragma once
// SDL keys and text as the game's host keys and code points, free of a window so
// that they can be tested.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/host/host.h"

namespace vostek {

// The HostKey of an SDL key: `scancode` (SDL_Scancode) says where the key is,
// `keycode` (SDL_Keycode) what the layout makes of it. The keypad gives the
// navigation keys when NumLock is off (Shift inverts NumLock, as on a PC) and
// characters when it is on.
HostKey HostKeyOfSdlKey(int scancode, std::int32_t keycode, bool numLock, bool shift);

// Decodes UTF-8 text into code points; a malformed sequence gives U+FFFD. Returns
// how many were written (at most out.size()).
std::size_t DecodeUtf8(std::string_view text, std::span<char32_t> out);

}  // namespace vostek
