// The score file: loading (missing, short, odd values), saving in place over a
// longer or shorter file, and the score read back from a table line.
#include "results/score_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "tests/results/score_file_fixture.h"

namespace vostek {
namespace {

using test::kEmptyLine;
using test::kFileBytes;
using test::Line;
using test::ReadBytes;
using test::ScoreFileTest;
using test::ValueBytes;
using test::WriteBytes;

// These tests move high-score tables between memory and a real file, checking both the bytes on
// disk and the strings that come back. A table keeps its ten stored lines at indices 1 to 10;
// entries 0 and 11 stay out of the file. The 430 characters are stored line after line as
// four-byte floats, so one side of a test is usually raw bytes and the other a loaded or saved
// table. The last test needs no file: it parses scores straight from line text.
TEST_F(ScoreFileTest, MissingFileIsCreatedEmptyAndGivesTenEmptyLines) {
  LoadScoreTable(file, table);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  for (int line = 1; line <= 10; ++line) {
    EXPECT_EQ(table[line], kEmptyLine) << "line " << line;
    EXPECT_EQ(LineScore(table[line]), 0);
  }
  EXPECT_TRUE(table[0].empty());
  EXPECT_TRUE(table[11].empty());
}

TEST_F(ScoreFileTest, SavedTableLoadsBackExactlyWithEveryCharacterCode) {
  HighScoreTable saved{};
  for (int line = 1; line <= 10; ++line) {
    saved[line].resize(kLineLength);
    for (int column = 0; column < kLineLength; ++column)
      saved[line][column] = static_cast<char>((43 * (line - 1) + column) % 256);
  }
  saved[2] = Line("\x86se");  // a name with the letter a-ring
  saved[7] = kEmptyLine;
  saved[11] = Line("pushed out");  // never saved
  SaveScoreTable(file, saved);

  const std::vector<std::uint8_t> bytes = ReadBytes(file);
  ASSERT_EQ(bytes.size(), kFileBytes);
  for (std::size_t i = 0; i < 430; ++i) {
    const auto code = static_cast<std::uint8_t>(saved[1 + i / 43][i % 43]);
    float value;
    // The value is put together from its bytes, lowest first, so the check does not depend on the
    // byte order of the machine running it. The top byte is widened before its shift because a
    // shift by 24 could reach the sign bit of an int.
    std::uint32_t bits = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                         static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
    std::memcpy(&value, &bits, 4);
    ASSERT_EQ(value, static_cast<float>(code)) << "value " << i;
  }

  LoadScoreTable(file, table);
  for (int line = 1; line <= 10; ++line) EXPECT_EQ(table[line], saved[line]) << "line " << line;
  EXPECT_TRUE(table[11].empty());
}

TEST_F(ScoreFileTest, ValuesAreLittleEndianSingles) {
  table.fill(kEmptyLine);
  table[1][0] = 'A';
  table[1][1] = ' ';
  SaveScoreTable(file, table);
  const std::vector<std::uint8_t> bytes = ReadBytes(file);
  ASSERT_EQ(bytes.size(), kFileBytes);
  // 'A' is 65.0, or 0x42820000, and a blank is 32.0, or 0x42000000, both written lowest byte
  // first. The third value is zero because the rest of an empty line holds code 0, not blanks.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12),
            (std::vector<std::uint8_t>{0x00, 0x00, 0x82, 0x42, 0x00, 0x00, 0x00, 0x42, 0, 0, 0, 0}));
}

TEST_F(ScoreFileTest, ShortFileReadsAsCodeZeroWhereItEnds) {
  std::vector<std::uint8_t> bytes = ValueBytes(std::vector<float>(250, 65.0f));  // 1000 bytes
  WriteBytes(file, bytes);
  LoadScoreTable(file, table);
  for (int line = 1; line <= 5; ++line) EXPECT_EQ(table[line], std::string(43, 'A'));
  EXPECT_EQ(table[6], std::string(35, 'A') + std::string(8, '\0'));
  for (int line = 7; line <= 10; ++line) EXPECT_EQ(table[line], kEmptyLine);
  EXPECT_EQ(std::filesystem::file_size(file), 1000u);  // loading writes nothing
}

TEST_F(ScoreFileTest, ValueHeldOnlyInPartIsCompletedWithZeroBytes) {
  std::vector<std::uint8_t> bytes = ValueBytes({66.0f, 65.0f});
  bytes.pop_back();  // 65.0 loses its top byte 0x42: 00 00 82 00 is a tiny number
  WriteBytes(file, bytes);
  LoadScoreTable(file, table);
  EXPECT_EQ(table[1][0], 'B');
  EXPECT_EQ(table[1][1], '\0');
}

TEST_F(ScoreFileTest, StoredValuesRoundHalfToEvenAndOddOnesReadAsZero) {
  struct Case {
    float value;
    int code;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Rounding comes before the range check: 255.4 becomes 255 and is kept, while 255.5 becomes 256
  // and reads as 0. In the same way -0.4 rounds to 0, but -0.6 rounds to -1 and is out of range.
  const Case cases[] = {
      {65.4f, 65},
      {64.5f, 64},
      {65.5f, 66},
      {0.5f, 0},
      {1.5f, 2},
      {254.5f, 254},
      {255.4f, 255},
      {255.0f, 255},
      {134.0f, 134},
      {-0.4f, 0},
      // Not codes 0 to 255: read as code 0.
      {255.5f, 0},
      {256.0f, 0},
      {-1.0f, 0},
      {-0.6f, 0},
      {1e30f, 0},
      {-1e30f, 0},
      {inf, 0},
      {-inf, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::denorm_min(), 0},
  };
  std::vector<float> values;
  for (const Case& c : cases) values.push_back(c.value);
  WriteBytes(file, ValueBytes(values));
  LoadScoreTable(file, table);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(static_cast<std::uint8_t>(table[1][i]), cases[i].code) << "value " << cases[i].value;
}

TEST_F(ScoreFileTest, SaveKeepsTheTailOfALongerFile) {
  std::vector<std::uint8_t> bytes(2000);
  // Neighbouring bytes differ in this pattern, so a tail that was shifted or cleared would not
  // compare equal.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  WriteBytes(file, bytes);
  LoadScoreTable(file, table);
  table[3] = Line("Bo");
  SaveScoreTable(file, table);
  const std::vector<std::uint8_t> after = ReadBytes(file);
  ASSERT_EQ(after.size(), 2000u);
  EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + kFileBytes, after.end()),
            std::vector<std::uint8_t>(bytes.begin() + kFileBytes, bytes.end()));
  HighScoreTable reloaded{};
  LoadScoreTable(file, reloaded);
  EXPECT_EQ(reloaded[3], Line("Bo"));
}

TEST_F(ScoreFileTest, SaveGrowsAShortFileToTheWholeTable) {
  WriteBytes(file, ValueBytes(std::vector<float>(250, 65.0f)));
  LoadScoreTable(file, table);
  SaveScoreTable(file, table);
  EXPECT_EQ(std::filesystem::file_size(file), kFileBytes);
}

TEST(LineScore, ReadsTheLastFiveCharacters) {
  struct Case {
    std::string_view name;
    std::string line;
    int score;
  };
  // The score is read from the last five characters: leading blanks are skipped, a minus may
  // follow, and digits count up to the first other character. Values above 32767 are held at
  // 32767. In "-12345" the minus is the sixth character from the end, so it is not seen.
  const Case cases[] = {
      {"eight blanks and 7", Line("Bo").substr(0, 34) + "        7", 7},
      {"four blanks and -1234", Line("Bo").substr(0, 34) + "    -1234", -1234},
      {"empty line", kEmptyLine, 0},
      {"no text", "", 0},
      {"shorter than five", "42", 42},
      {"digits up to a letter", Line("x").substr(0, 38) + "  12x", 12},
      {"a lone minus", Line("x").substr(0, 38) + "    -", 0},
      {"letter first", Line("x").substr(0, 38) + "abc12", 0},
      {"blanks only lead", Line("x").substr(0, 38) + "1 2 3", 1},
      {"only the last five count", Line("x").substr(0, 36) + "12  345", 345},
      {"five digits above 16 bits", Line("x").substr(0, 38) + "99999", 32767},
      {"largest score", Line("x").substr(0, 38) + "32767", 32767},
      {"minus zero", Line("x").substr(0, 38) + "   -0", 0},
      {"score below -9999 loses its sign", Line("x").substr(0, 37) + "-12345", 12345},
  };
  for (const Case& c : cases) EXPECT_EQ(LineScore(c.line), c.score) << c.name;
}

}  // namespace
}  // namespace vostek
