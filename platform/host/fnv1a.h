#pragma once
// 64-bit FNV-1a: the hash of pictures, files and output that a recorded run
// and its replay compare. Shared by the recording and the screen copies.

#include <cstdint>
#include <span>

namespace vostek {

inline constexpr std::uint64_t kFnvOffset = 0xCBF29CE484222325ULL;

// 64-bit FNV-1a over `bytes`, continued from `hash`.
constexpr std::uint64_t Fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash = kFnvOffset) {
  for (std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

}  // namespace vostek
