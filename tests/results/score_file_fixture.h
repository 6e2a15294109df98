#pragma once
// The score file tests' fixture: a score file in a fresh folder, the number of
// the error a load or save stops with, and table lines and stored values built
// as the game writes them.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fatal_error.h"
#include "results/score_table.h"
#include "tests/support/files.h"

namespace vostek::test {

inline constexpr std::size_t kFileBytes = 1720;

// The little-endian singles of `values`, as the file holds them.
inline std::vector<std::uint8_t> ValueBytes(const std::vector<float>& values) {
  std::vector<std::uint8_t> bytes;
  for (float v : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
  }
  return bytes;
}

// A table line: `text` padded with blanks to the line's length.
inline std::string Line(std::string_view text) {
  std::string line(text);
  line.resize(kLineLength, ' ');
  return line;
}

inline const std::string kEmptyLine(kLineLength, '\0');

class ScoreFileTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::filesystem::path file = folder.Path() / kScoreFileName;
  HighScoreTable table{};

  int ErrorOf(void (*operation)(const std::filesystem::path&, HighScoreTable&)) {
    try {
      operation(file, table);
    } catch (const FatalError& e) {
      return e.number;
    }
    return 0;
  }
  int SaveError() {
    try {
      SaveScoreTable(file, table);
    } catch (const FatalError& e) {
      return e.number;
    }
    return 0;
  }
};

}  // namespace vostek::test
