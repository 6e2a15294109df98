// Two score tables merged as two pages of one browser merge them: by the
// results screen's rule for a new line, an equal score below, lines that both
// hold kept once, and the file's bytes after the table kept.
#include "results/table_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/results/score_file_fixture.h"

namespace vostek {
namespace {

// A line as the table holds it: the name in 14, a date, two blanks, a rate in
// six and "%", a blank and the score right-aligned in nine.
std::string ScoreLine(const std::string& name, int score) {
  std::string text = name;
  text.resize(14, ' ');
  text += "01-02-1995    50.0% ";
  const std::string number = std::to_string(score);
  text += std::string(9 - number.size(), ' ') + number;
  return text;
}

struct Entry {
  std::string name;
  int score;
};

// Lines 1 to 10 from `entries`; rows not given are the empty lines of a new file.
HighScoreTable TableOf(const std::vector<Entry>& entries) {
  HighScoreTable table{};
  for (int row = 1; row <= kTableLines; ++row) {
    const std::size_t i = static_cast<std::size_t>(row - 1);
    table[static_cast<std::size_t>(row)] =
        i < entries.size() ? ScoreLine(entries[i].name, entries[i].score) : std::string(kLineLength, '\0');
  }
  return table;
}

std::vector<std::string> NamesOf(const HighScoreTable& table) {
  std::vector<std::string> names;
  for (int row = 1; row <= kTableLines; ++row) {
    const std::string& line = table[static_cast<std::size_t>(row)];
    std::string name = line.substr(0, 14);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    names.push_back(name);
  }
  return names;
}

// Nine lines below everything a round scores.
std::vector<Entry> Low(int count, int from = 1) {
  std::vector<Entry> out;
  for (int k = from; k < from + count; ++k) out.push_back({"Seed " + std::to_string(k), -9000 - k});
  return out;
}
std::vector<Entry> With(std::vector<Entry> head, const std::vector<Entry>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}
std::vector<std::string> Names(const std::vector<Entry>& entries) {
  std::vector<std::string> out(kTableLines);
  for (std::size_t i = 0; i < entries.size() && i < out.size(); ++i) out[i] = entries[i].name;
  return out;
}

struct MergeCase {
  const char* what;
  std::vector<Entry> ours;
  std::vector<Entry> theirs;
  std::vector<Entry> expected;  // names in order; scores as given
  bool changed;
};

class MergeTablesTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTablesTest, GivesTheGamesOrder) {
  const MergeCase& c = GetParam();
  HighScoreTable ours = TableOf(c.ours);
  EXPECT_EQ(MergeTables(ours, TableOf(c.theirs)), c.changed);
  EXPECT_EQ(NamesOf(ours), Names(c.expected));
  // Each line keeps its own text, as either table held it.
  const HighScoreTable expected = TableOf(c.expected);
  for (int row = 1; row <= kTableLines; ++row)
    EXPECT_EQ(ours[static_cast<std::size_t>(row)], expected[static_cast<std::size_t>(row)]) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(
    TwoPages, MergeTablesTest,
    ::testing::Values(
        MergeCase{"the same table", With({{"Anna", 50}}, Low(9)), With({{"Anna", 50}}, Low(9)),
                  With({{"Anna", 50}}, Low(9)), false},
        MergeCase{"each page a new line", With({{"Anna", 50}}, Low(9)), With({{"Bo", 40}}, Low(9)),
                  With({{"Anna", 50}, {"Bo", 40}}, Low(8)), true},
        MergeCase{"theirs above ours", With({{"Anna", 50}}, Low(9)), With({{"Bo", 60}}, Low(9)),
                  With({{"Bo", 60}, {"Anna", 50}}, Low(8)), true},
        MergeCase{"an equal score goes below ours", With({{"Anna", 50}}, Low(9)), With({{"Bo", 50}}, Low(9)),
                  With({{"Anna", 50}, {"Bo", 50}}, Low(8)), true},
        MergeCase{"an equal score below every line of ours goes nowhere", With({{"Anna", 50}}, Low(9)),
                  With({{"Anna", 50}}, With(Low(8), {{"Late", -9009}})), With({{"Anna", 50}}, Low(9)), false},
        MergeCase{"a line ours pushed out stays out", With({{"Anna", 50}}, Low(9)), Low(10),
                  With({{"Anna", 50}}, Low(9)), false},
        MergeCase{"a line held twice by ours matches two of theirs, the third goes in",
                  With({{"Twin", 10}, {"Twin", 10}}, Low(8)), With({{"Twin", 10}, {"Twin", 10}, {"Twin", 10}}, Low(7)),
                  With({{"Twin", 10}, {"Twin", 10}, {"Twin", 10}}, Low(7)), true},
        MergeCase{"negative scores in order", With({{"Minus", -5}}, Low(9)),
                  With({{"Better", -2}, {"Worse", -10}}, Low(8)),
                  With({{"Better", -2}, {"Minus", -5}, {"Worse", -10}}, Low(7)), true},
        MergeCase{
            "a new file's empty lines score 0: a line above 0 goes over them", {}, {{"Eva", 3}}, {{"Eva", 3}}, true},
        MergeCase{"a line of 0 does not go over the empty lines", {}, {{"Nul", 0}}, {}, false}),
    [](const ::testing::TestParamInfo<MergeCase>& param) {
      std::string name;
      for (const char ch : std::string(param.param.what))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

std::vector<std::uint8_t> FileOf(const std::vector<Entry>& entries, const std::vector<std::uint8_t>& tail = {}) {
  const ScoreFileBytes head = EncodeScoreTable(TableOf(entries));
  std::vector<std::uint8_t> bytes(head.size() + tail.size());
  std::copy(head.begin(), head.end(), bytes.begin());
  std::copy(tail.begin(), tail.end(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size()));
  return bytes;
}

TEST(MergeScoreFilesTest, KeepsOursWhenTheirsIsNoWholeTable) {
  const std::vector<std::uint8_t> ours = FileOf(With({{"Anna", 50}}, Low(9)));
  std::vector<std::uint8_t> theirs = FileOf(With({{"Bo", 60}}, Low(9)));
  theirs.resize(test::kFileBytes - 1);
  EXPECT_FALSE(MergeScoreFiles(ours, theirs).changed);
  EXPECT_FALSE(MergeScoreFiles(ours, {}).changed);
}

TEST(MergeScoreFilesTest, TakesTheirsWhenOursIsNoWholeTable) {
  // A page whose game made only the empty file of a first start.
  const std::vector<std::uint8_t> theirs = FileOf(With({{"Bo", 60}}, Low(9)));
  const MergedScoreFile merged = MergeScoreFiles({}, theirs);
  EXPECT_TRUE(merged.changed);
  EXPECT_EQ(merged.bytes, theirs);
}

TEST(MergeScoreFilesTest, MergesTheLinesAndKeepsOurBytesAfterThem) {
  const std::vector<std::uint8_t> tail = {1, 2, 3, 4, 5};
  const std::vector<std::uint8_t> ours = FileOf(With({{"Anna", 50}}, Low(9)), tail);
  const MergedScoreFile merged = MergeScoreFiles(ours, FileOf(With({{"Bo", 40}}, Low(9)), {9, 9}));
  ASSERT_TRUE(merged.changed);
  EXPECT_EQ(merged.bytes, FileOf(With({{"Anna", 50}, {"Bo", 40}}, Low(8)), tail));
}

TEST(MergeScoreFilesTest, ReadsTheStoredValuesAsTheGameDoes) {
  // Values that round to the codes of ours are the same line: nothing goes in.
  std::vector<std::uint8_t> ours = FileOf(With({{"Anna", 50}}, Low(9)));
  std::vector<std::uint8_t> theirs = ours;
  const std::vector<std::uint8_t> nearA = test::ValueBytes({65.4f});  // 'A' is 65
  const std::vector<std::uint8_t> a = test::ValueBytes({65.0f});
  std::copy(a.begin(), a.end(), ours.begin());
  std::copy(nearA.begin(), nearA.end(), theirs.begin());
  EXPECT_FALSE(MergeScoreFiles(ours, theirs).changed);
}

}  // namespace
}  // namespace vostek
