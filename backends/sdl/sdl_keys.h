#pragma once
// SDL keys as the game's host keys, free of a window so that they can be tested.
// Their text is decoded by platform/host/utf8.h.

#include <cstdint>

#include "platform/host/host.h"

namespace vostek {

// The HostKey of an SDL key: `scancode` (SDL_Scancode) says where the key is,
// `keycode` (SDL_Keycode) what the layout makes of it. The keypad gives the
// navigation keys when NumLock is off (Shift inverts NumLock, as on a PC) and
// characters when it is on.
HostKey HostKeyOfSdlKey(int scancode, std::int32_t keycode, bool numLock, bool shift);

}  // namespace vostek
