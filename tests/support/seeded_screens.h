#pragma once
// What the whole-game players share: a score table of ten lines scoring -9001 to
// -9010, written as the game writes its file, so that every result enters it;
// and whether a text is anywhere on the screen's 25 text rows.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "tests/support/files.h"

namespace vostek::test {

inline void WriteSeededTable(const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes;
  for (int k = 1; k <= 10; ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "%-14s01-01-1990    50.0%% %9d", ("Seed " + std::to_string(k)).c_str(), -9000 - k);
    for (int i = 0; i < 43; ++i) {
      const float v = static_cast<unsigned char>(line[i]);
      std::uint32_t bits;
      std::memcpy(&bits, &v, 4);
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
  }
  WriteBytes(file, bytes);
}

inline bool Shows(const Display& d, std::string_view text) {
  for (int row = 1; row <= 25; ++row)
    if (d.RowText(row).find(text) != std::string::npos) return true;
  return false;
}

}  // namespace vostek::test
