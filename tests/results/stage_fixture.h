#pragma once
// A whole machine for one stage of the game: a scripted host at a fixed date and
// time, the display, the machine services, and an empty game folder of its own.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/scripted/scripted_host.h"
#include "platform/codepage.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "tests/support/temp_folder.h"

namespace vostek::test {

inline constexpr std::int64_t kSecond = 1000000;

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Types code-page text: bytes above 127 as the Unicode characters they show.
inline std::int64_t TypeCodePage(ScriptedHost& host, std::int64_t micros, std::string_view text,
                                 std::int64_t spacing = 60000) {
  for (unsigned char c : text) {
    if (c < 128) {
      host.Type(micros, std::string_view(reinterpret_cast<const char*>(&c), 1), spacing);
    } else {
      host.Press(micros, HostKey::Character, CodePageToUnicode()[c]);
    }
    micros += spacing;
  }
  return micros;
}

// 24 December 1997, 12:00:00.
struct Stage {
  TempFolder folder;
  ScriptedHost host{CivilDate{1997, 12, 24}, 12, 0, 0};
  Display display;
  Machine machine{host, display};
  Platform platform{machine, display, folder.Path()};

  Stage() { host.SetTimeLimit(600 * kSecond); }
  // The text of a row from a 1-based column on.
  std::string Text(int row, int column, std::size_t length) const {
    return display.RowText(row).substr(static_cast<std::size_t>(column - 1), length);
  }
};

}  // namespace vostek::test
