// The stored key-repeat routine recognised by its bytes (never executed).
#include "platform/key_repeat_routine.h"

namespace vostek {

// Walks the bytes as a tiny decoder that knows only what such a routine may hold:
// pushes and pops of registers, moves of constants into AX/BX and their halves,
// the keyboard interrupt, no-ops and a far return. Registers are tracked, nothing
// is run. Anything else, an unbalanced stack or a missing typematic call gives
// nothing.
std::optional<Typematic> RecogniseKeyRepeatRoutine(std::span<const std::uint8_t> code) {
  std::uint16_t ax = 0, bx = 0;
  bool axKnown = false, alKnown = false, ahKnown = false, blKnown = false, bhKnown = false;
  int depth = 0;
  std::optional<Typematic> result;
  std::size_t i = 0;
  auto byteAt = [&](std::size_t k) -> int { return k < code.size() ? code[k] : -1; };
  while (i < code.size()) {
    const std::uint8_t op = code[i];
    if ((op >= 0x50 && op <= 0x57) || op == 0x06 || op == 0x0E || op == 0x16 || op == 0x1E) {
      ++depth, ++i;  // push
    } else if ((op >= 0x58 && op <= 0x5F) || op == 0x07 || op == 0x17 || op == 0x1F) {
      if (--depth < 0) return std::nullopt;  // pop
      ++i;
    } else if (op == 0x90) {
      ++i;
    } else if (op == 0xB8 || op == 0xBB) {  // mov ax/bx, imm16
      if (byteAt(i + 2) < 0) return std::nullopt;
      const auto v = static_cast<std::uint16_t>(code[i + 1] | (code[i + 2] << 8));
      if (op == 0xB8) {
        ax = v, axKnown = alKnown = ahKnown = true;
      } else {
        bx = v, blKnown = bhKnown = true;
      }
      i += 3;
    } else if (op == 0xB0 || op == 0xB4 || op == 0xB3 || op == 0xB7) {  // mov al/ah/bl/bh, imm8
      if (byteAt(i + 1) < 0) return std::nullopt;
      const std::uint16_t v = code[i + 1];
      switch (op) {
        case 0xB0:
          ax = static_cast<std::uint16_t>((ax & 0xFF00) | v), alKnown = true;
          break;
        case 0xB4:
          ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)), ahKnown = true;
          break;
        case 0xB3:
          bx = static_cast<std::uint16_t>((bx & 0xFF00) | v), blKnown = true;
          break;
        default:
          bx = static_cast<std::uint16_t>((bx & 0x00FF) | (v << 8)), bhKnown = true;
          break;
      }
      i += 2;
    } else if (op == 0xCD) {  // int n: only the keyboard service, only the typematic call
      if (byteAt(i + 1) != 0x16) return std::nullopt;
      axKnown = axKnown || (alKnown && ahKnown);
      if (!axKnown || ax != 0x0305 || !blKnown || !bhKnown) return std::nullopt;
      const int rate = bx & 0xFF, delay = bx >> 8;
      if (rate > 0x1F || delay > 3) return std::nullopt;
      result = Typematic{delay, rate};
      i += 2;
    } else if (op == 0xCA || op == 0xCB) {  // far return ends the routine
      if (op == 0xCA && byteAt(i + 2) < 0) return std::nullopt;
      if (depth != 0) return std::nullopt;
      return result;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;  // ran off the end without returning
}

}  // namespace vostek
