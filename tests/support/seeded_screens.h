#pragma once
// What the whole-game players share: a score table of ten lines scoring -9001 to
// -9010, written as the game writes its file, so that every result enters it;
// whether a text is anywhere on the screen's 25 text rows; and Enter pressed
// once the bonus has counted up.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backends/scripted/scripted_host.h"
#include "platform/display.h"
#include "tests/support/files.h"
#include "tests/support/ticks.h"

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

// When the bonus shows and `seen` is not yet set: Enter after its count-up (a
// tick a point), and `seen` set.
inline void EnterAfterBonus(ScriptedHost& host, const Display& d, std::int64_t now, bool& seen) {
  if (seen || d.Mode() != DisplayMode::GraphicsMode256 || !Shows(d, "Vostek var")) return;
  seen = true;
  host.Press(now + 14 * kSecond, HostKey::Enter);
}

}  // namespace vostek::test
