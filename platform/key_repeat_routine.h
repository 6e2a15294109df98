#pragma once
// The game stores its key-repeat set-up as 20 bytes of 16-bit x86 code. They are
// never executed: this reads them, and when they are the routine that makes the
// BIOS typematic call (INT 16h, AX = 0305h, rate in BL, delay in BH) it gives that
// setting. Any other bytes give nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/keyboard.h"

namespace vostek {

std::optional<Typematic> RecogniseKeyRepeatRoutine(std::span<const std::uint8_t> code);

}  // namespace vostek
