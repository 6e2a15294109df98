// The results stage's figures and first screen: hit rate and bonus, the score
// line and where a score goes, the table and the question, the bonus counted
// up tick by tick, and a score past the 16-bit range.
#include "results/results_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "tests/results/results_fixture.h"

namespace vostek {
namespace {

using test::kSecond;
using test::kTickMicros;
using test::Padded;
using test::ResultsTest;
using test::Rig;
using test::TableOf;

// Rates are whole tenths of a percent, and an exact half goes to the even neighbour: 1 of 16 is
// 62.5 tenths and gives 62, while 3 of 16 is 187.5 and gives 188. No shots at all counts as 0
// instead of dividing by zero. The table text is always seven characters wide, so the column lines
// up; the sentence text has just one leading blank.
TEST(HitRate, RoundsHalfToEvenAndFormsBothTexts) {
  struct Case {
    int hits, shots, tenths;
    std::string_view table, sentence;
  };
  const Case cases[] = {
      {45, 50, 900, "  90.0%", " 90.0%"},
      {46, 50, 920, "  92.0%", " 92.0%"},
      {93, 100, 930, "  93.0%", " 93.0%"},
      {0, 0, 0, "   0.0%", " 0.0%"},
      {1, 16, 62, "   6.2%", " 6.2%"},
      {3, 16, 188, "  18.8%", " 18.8%"},
      {1, 200, 5, "   0.5%", " 0.5%"},
      {7, 8, 875, "  87.5%", " 87.5%"},
      {5, 16, 312, "  31.2%", " 31.2%"},
      {7, 16, 438, "  43.8%", " 43.8%"},
      {50, 50, 1000, " 100.0%", " 100.0%"},
      {0, 30, 0, "   0.0%", " 0.0%"},
      // hits * 1000 is far beyond 16 bits here.
      {32767, 32767, 1000, " 100.0%", " 100.0%"},
      {20000, 30000, 667, "  66.7%", " 66.7%"},
  };
  for (const Case& c : cases) {
    const int tenths = HitRateTenths(static_cast<std::int16_t>(c.hits), static_cast<std::int16_t>(c.shots));
    EXPECT_EQ(tenths, c.tenths) << c.hits << "/" << c.shots;
    EXPECT_EQ(TableRateText(tenths), c.table) << c.hits << "/" << c.shots;
    EXPECT_EQ(SentenceRateText(tenths), c.sentence) << c.hits << "/" << c.shots;
  }
}

// The 43 characters are the name cut or padded to 12, two blanks, the date in 10, the rate
// right-aligned in 9 and the score right-aligned in 10.
TEST(ScoreLine, HasTheFixedLayoutOf43Characters) {
  struct Case {
    std::string_view name;
    int tenths, score;
    std::string line;
  };
  const Case cases[] = {
      {"Bo", 875, 1234, "Bo            24-12-1997    87.5%      1234"},
      {"", 0, 1, "              24-12-1997     0.0%         1"},
      {"Abcdefghijklmnopqrst", 1000, 32767, "Abcdefghijkl  24-12-1997   100.0%     32767"},
      {"\x86se", 5, -5, "\x86se           24-12-1997     0.5%        -5"},
      {"Minus", 62, -9999, "Minus         24-12-1997     6.2%     -9999"},
  };
  for (const Case& c : cases) {
    // The date goes in with the month first and comes out with the day first. LineScore must then
    // read the same number, sign included, back out of the finished text.
    const std::string line = BuildScoreLine(c.name, "12-24-1997", c.tenths, static_cast<std::int16_t>(c.score));
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.size(), 43u);
    EXPECT_EQ(LineScore(line), c.score);
  }
}

// The place is the first row with a strictly lower score, counted from 1, or 0 when there is none.
// A score of 300 against 500, 400, 300, 300, 200 passes both equal rows and lands in row 5. Empty
// rows count as 0, which is why 0 and -5 never enter an empty table, while -15 can still go above
// a stored -20.
TEST(TablePlace, FirstRowBelowTheScoreEqualScoresGoBelow) {
  struct Case {
    std::string_view name;
    std::vector<int> scores;
    int score, place;
  };
  const Case cases[] = {
      {"empty table, 1 point", {}, 1, 1},
      {"empty table, 0 points never enter", {}, 0, 0},
      {"empty table, negative never enters", {}, -5, 0},
      {"between rows", {500, 400, 300, 200}, 350, 3},
      {"equal to rows 3 and 4", {500, 400, 300, 300, 200}, 300, 5},
      {"above all", {500, 400}, 501, 1},
      {"into the empty rows", {500, 400}, 10, 3},
      {"row 10", {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}, 150, 10},
      {"equal to row 10", {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}, 100, 0},
      {"below every row", {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}, 50, 0},
      {"negative table rows", {-10, -20}, -15, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindTablePlace(TableOf(c.scores), static_cast<std::int16_t>(c.score)), c.place) << c.name;
}

TEST_F(ResultsTest, ShowsTableEntryAndQuestion) {
  state.score = 123;
  state.hits = 7;
  state.shots = 8;
  state.remainingSeconds = 12;  // caught: no bonus
  table = TableOf({500, 400, 300, 200, 100});
  // The run changes the table in place, so the rows shown before the name was typed are compared
  // with this copy.
  const HighScoreTable old = table;
  // The name entry, as the player sees it before typing.
  std::vector<std::string> atPrompt;
  int promptColumn = 0;
  // The agent looks at the screen while the stage runs. It takes one snapshot, the first time the
  // prompt stands in row 19; the filled vector blocks later ones, which would already show typed
  // letters.
  stage.host.SetAgent([&](std::int64_t) {
    if (!atPrompt.empty() || Row(19).find("Indtast") == std::string::npos) return;
    for (int row = 1; row <= 25; ++row) atPrompt.push_back(Row(row));
    promptColumn = stage.display.CursorColumn();
  });
  stage.host.Type(kSecond, "Bo\r");
  stage.host.Type(3 * kSecond, "j");
  EXPECT_EQ(Run(), std::nullopt);

  ASSERT_EQ(atPrompt.size(), 25u);
  EXPECT_EQ(atPrompt[18], Padded(std::string(17, ' ') + "Indtast navn (maks. 12 karakterer) : "));
  EXPECT_EQ(promptColumn, 18 + 37) << "typing follows the prompt";
  // The snapshot counts from 0, so screen row 6 + row is found at index 5 + row. The table is
  // still the old one here, since the new line is put in only after the name is known.
  for (int row = 1; row <= 9; ++row)
    EXPECT_EQ(atPrompt[5 + row], Padded(std::string(14, ' ') + " " + std::to_string(row) + " " + old[row])) << row;
  EXPECT_EQ(atPrompt[15], Padded(std::string(13, ' ') + " 10 " + old[10]));
  EXPECT_EQ(atPrompt[3], Padded(std::string(28, ' ') + "De ti bedste skytter"));

  const std::string blank(17, ' ');
  EXPECT_EQ(Row(4), Padded(std::string(28, ' ') + "De ti bedste skytter"));
  EXPECT_EQ(Row(5), Padded(std::string(19, ' ') + std::string(37, '-')));
  const std::string newLine = "Bo            24-12-1997    87.5%       123";
  const std::string rows[10] = {table[1], table[2], table[3], table[4], table[5],
                                table[6], table[7], table[8], table[9], table[10]};
  // 123 falls between 200 and 100 and takes row 5, which is index 4 here and screen row 11.
  EXPECT_EQ(rows[4], newLine);
  for (int row = 1; row <= 9; ++row)
    EXPECT_EQ(Row(6 + row), Padded(std::string(14, ' ') + " " + std::to_string(row) + " " + rows[row - 1])) << row;
  // The two-digit label starts one column further left, so that the lines of all ten rows begin in
  // column 18.
  EXPECT_EQ(Row(16), Padded(std::string(13, ' ') + " 10 " + rows[9]));
  // The \x86 is a single code page byte, so it fills one column and the padding to 80 still holds.
  // The blank after it also ends the hex escape, which a hex digit would have extended.
  EXPECT_EQ(Row(19), Padded(std::string(18, ' ') + "Du fik  123 point og en hitrate p\x86 87.5%"));
  EXPECT_EQ(Row(21), Padded(std::string(26, ' ') + "Vil du spille igen ?"));
  // Only the new row is bright white.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      // The bright part is the three-column label and the 43-character line, columns 15 to 60.
      const bool bright = row == 11 && column >= 15 && column <= 60;
      ASSERT_EQ(stage.display.Cell(row, column).attr, bright ? 15 : 7) << row << "," << column;
    }
  EXPECT_EQ(stage.display.Mode(), DisplayMode::TextMode);
  EXPECT_EQ(stage.display.Columns(), 80);
}

// The rating only gets worse: below 91.0% it becomes 2, below 93.0% at least 1, and a worse rating
// from the round is kept. The bonus follows from the result: 200 for 0, 100 for 1 and nothing for
// 2. So 93 of 100 earns 200 when clean, but 100 when the round already left a 1. A round with time
// remaining skips all this and leaves the rating alone.
TEST_F(ResultsTest, BonusFollowsTheHitRateLimits) {
  struct Case {
    std::string_view name;
    int remaining, hits, shots, ratingBefore;
    int ratingAfter, bonus;
    std::string_view text;
  };
  const Case cases[] = {
      {"caught, no bonus whatever the rate", 40, 93, 100, 0, 0, 0, ""},
      {"45 of 50", -1, 45, 50, 0, 2, 0, ""},
      {"46 of 50, clean", -1, 46, 50, 0, 1, 100, "DYGTIG !"},
      {"46 of 50, a target escaped", -1, 46, 50, 2, 2, 0, ""},
      {"93 of 100, clean", -1, 93, 100, 0, 0, 200, "HARDCORE !"},
      {"93 of 100, passed the middle", -1, 93, 100, 1, 1, 100, "DYGTIG !"},
      {"92.9", -1, 929, 1000, 0, 1, 100, "DYGTIG !"},
      {"91.0", -1, 91, 100, 0, 1, 100, "DYGTIG !"},
      {"90.9", -1, 909, 1000, 0, 2, 0, ""},
      {"no shot", -1, 0, 0, 0, 2, 0, ""},
  };
  for (const Case& c : cases) {
    Rig s;
    RoundState round{};
    round.score = 1000;
    round.remainingSeconds = static_cast<std::int16_t>(c.remaining);
    round.hits = static_cast<std::int16_t>(c.hits);
    round.shots = static_cast<std::int16_t>(c.shots);
    round.runRating = static_cast<std::int16_t>(c.ratingBefore);
    // With every row at 9000 not even 1200 points find a place, so no name entry takes the keys
    // meant for the bonus wait and the question.
    HighScoreTable full = TableOf({9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000});
    s.display.SetScreenMode(DisplayMode::GraphicsMode256);
    s.display.SetForeground(120);
    // What the game screen shows while the stage first waits.
    std::optional<DisplayMode> firstMode;
    std::string row1, row3;
    s.host.SetAgent([&](std::int64_t) {
      // Only the first look counts. The mode at that moment tells whether the stage stopped on the
      // game screen for a bonus or went straight to the table.
      if (firstMode) return;
      firstMode = s.display.Mode();
      row1 = s.display.RowText(1);
      row3 = s.display.RowText(3);
    });
    // Thirty seconds is well past the longest count-up, 200 ticks or about 11 seconds, so this
    // Enter cannot arrive while points are still being counted.
    s.host.Press(30 * kSecond, HostKey::Enter);
    s.host.Type(31 * kSecond, "j");
    ShowResults(s.platform, round, full);

    EXPECT_EQ(round.score, 1000 + c.bonus) << c.name;
    EXPECT_EQ(round.runRating, c.ratingAfter) << c.name;
    ASSERT_TRUE(firstMode) << c.name;
    if (c.bonus == 0) {
      // Straight on to the table: the Enter at 30 s answers the question.
      EXPECT_EQ(*firstMode, DisplayMode::TextMode) << c.name;
      EXPECT_LT(s.host.Now(), 31 * kSecond) << c.name;
    } else {
      EXPECT_EQ(*firstMode, DisplayMode::GraphicsMode256) << c.name;
      EXPECT_EQ(row3.substr(9, 10), "Vostek var") << c.name;
      EXPECT_EQ(row3.substr(20, c.text.size()), c.text) << c.name;
      // The first point is already added when the stage first waits, so 1001 shows and not 1000.
      EXPECT_EQ(row1.substr(13, 6), " 1001 ") << c.name;
      // The Enter at 30 s ends the bonus wait, the key at 31 s the question.
      EXPECT_GE(s.host.Now(), 31 * kSecond) << c.name;
    }
    EXPECT_NE(s.display.RowText(19).find("Du fik  " + std::to_string(1000 + c.bonus) + " point"), std::string::npos)
        << c.name;
  }
}

TEST_F(ResultsTest, BonusCountsOnePointPerTick) {
  FromRound();
  state.score = 1000;
  state.remainingSeconds = -1;
  state.hits = 100;
  state.shots = 100;
  table = TableOf({9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000});
  // Score shown at row 1, column 14, and when it first showed.
  std::vector<std::pair<std::string, std::int64_t>> shown;
  stage.host.SetAgent([&](std::int64_t now) {
    // The table screen that follows has other text in row 1, which must not be recorded as a
    // score.
    if (stage.display.Mode() != DisplayMode::GraphicsMode256) return;
    const std::string text = stage.display.RowText(1).substr(13, 6);
    // Only changes are stored, each with the time it was first seen, so the list holds one entry
    // for each value shown.
    if (shown.empty() || shown.back().first != text) shown.emplace_back(text, now);
  });
  stage.host.Press(20 * kSecond, HostKey::Enter);
  stage.host.Type(21 * kSecond, "j");
  EXPECT_EQ(Run(), std::nullopt);

  // The 200 entries run from 1001 to 1200. Neighbours must be one tick apart, give or take a
  // microsecond, so neither a skipped point nor two points in one tick would pass.
  ASSERT_EQ(shown.size(), 200u);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].first, " " + std::to_string(1001 + i) + " ");
    if (i > 0) {
      const std::int64_t step = shown[i].second - shown[i - 1].second;
      EXPECT_GE(step, kTickMicros - 1) << i;
      EXPECT_LE(step, kTickMicros + 1) << i;
    }
  }
  EXPECT_EQ(state.score, 1200);
}

// A full hit rate earns 200 points, but 32700 leaves room for only 67 before the 16-bit limit of
// 32767. The count must stop there with the overflow error.
TEST_F(ResultsTest, ScoreAboveThe16BitRangeIsAnOverflow) {
  FromRound();
  state.score = 32700;
  state.remainingSeconds = -1;
  state.hits = 10;
  state.shots = 10;
  try {
    // Run catches only ProgramEnd, so the FatalError reaches the handler below. FAIL is reached
    // only if the stage finishes without an error.
    Run();
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number, error::kOverflow);
  }
  // The points counted before the error remain in the score, and the one that did not fit has not
  // wrapped it to a negative number.
  EXPECT_EQ(state.score, 32767);
}

}  // namespace
}  // namespace vostek
