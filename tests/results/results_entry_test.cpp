// The results stage's table and questions: a new result pushing the lower rows
// down, scores without a place, the name entry, the clock put back, the
// play-again question, and keys typed ahead.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "results/results_screen.h"
#include "tests/results/results_fixture.h"

namespace vostek {
namespace {

using test::kSecond;
using test::Padded;
using test::ResultsTest;
using test::Rig;
using test::TableOf;

TEST_F(ResultsTest, NewResultInRow10PushesTheOldRow10ToLine11) {
  table = TableOf({1000, 900, 800, 700, 600, 500, 400, 300, 200, 100});
  const std::string oldRow10 = table[10];
  state.score = 150;
  stage.host.Type(kSecond, "Bo\r");
  stage.host.Type(3 * kSecond, "j");
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(table[11], oldRow10);
  EXPECT_EQ(LineScore(table[10]), 150);
  // Columns 14 to 17 hold the label and columns 18 to 60 the 43-character line, so the bright
  // stretch checked below is 4 + 43 = 47 columns. Row 9, just above it, must keep the normal
  // attribute 7.
  EXPECT_EQ(Row(16).substr(13, 4), " 10 ");
  EXPECT_EQ(Row(16).substr(17, 43), table[10]);
  for (int column = 14; column <= 60; ++column) EXPECT_EQ(stage.display.Cell(16, column).attr, 15) << column;
  EXPECT_EQ(stage.display.Cell(15, 20).attr, 7);
}

TEST_F(ResultsTest, InsertionMovesTheLowerRowsDown) {
  table = TableOf({1000, 900, 800, 700, 600, 500, 400, 300, 200, 100});
  const HighScoreTable before = table;
  state.score = 900;  // equal to row 2: goes to row 3
  stage.host.Type(kSecond, "Bo\r");
  stage.host.Type(3 * kSecond, "j");
  Run();
  EXPECT_EQ(table[1], before[1]);
  EXPECT_EQ(table[2], before[2]);
  EXPECT_EQ(LineScore(table[3]), 900);
  EXPECT_EQ(table[3].substr(0, 14), "Bo            ");
  for (int line = 4; line <= 11; ++line) EXPECT_EQ(table[line], before[line - 1]) << line;
}

TEST_F(ResultsTest, ScoreWithoutAPlaceAsksNoName) {
  struct Case {
    std::string_view name;
    std::vector<int> scores;
    int score;
  };
  const Case cases[] = {
      {"0 points in an empty table", {}, 0},
      {"negative score in an empty table", {}, -12},
      {"equal to row 10", {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}, 100},
  };
  for (const Case& c : cases) {
    Rig s;
    RoundState round{};
    round.score = static_cast<std::int16_t>(c.score);
    HighScoreTable t = TableOf(c.scores);
    const HighScoreTable before = t;
    // No Enter is typed, because these scores must lead straight to the question. Row 19 is where
    // the name would be asked, and it ends up holding the closing sentence.
    s.host.Type(kSecond, "j");  // answers the question at once
    ShowResults(s.platform, round, t);
    EXPECT_EQ(t, before) << c.name;
    EXPECT_EQ(s.display.RowText(19).find("Indtast"), std::string::npos) << c.name;
    EXPECT_NE(s.display.RowText(19).find("Du fik "), std::string::npos) << c.name;
  }
}

TEST_F(ResultsTest, NameEntryKeepsTwelveCharactersAndRefusesTwoItems) {
  struct Case {
    std::string_view typed;
    std::string_view field;  // the line's first 14 characters
  };
  const Case cases[] = {
      {"Abcdefghijklmnopqrst\r", "Abcdefghijkl  "},
      {"Bo, Anne\r\"Bo, Anne\"\r", "Bo, Anne      "},
      {"\r", "              "},
      {"   Bo  \r", "Bo            "},
      {"\x86se\r", "\x86se           "},
  };
  for (const Case& c : cases) {
    Rig s;
    RoundState round{};
    // Any positive score takes row 1 of an empty table, so the typed name is always looked up in
    // t[1].
    round.score = 10;
    HighScoreTable t = TableOf({});
    test::TypeCodePage(s.host, kSecond, c.typed);
    s.host.Type(10 * kSecond, "j");
    ShowResults(s.platform, round, t);
    // The name field is twelve characters and two separating blanks. Twenty typed letters are cut
    // after "l", and an empty name still gets its row, with a blank field. The line keeps its 43
    // characters in each case.
    EXPECT_EQ(t[1].substr(0, 14), c.field) << c.typed;
    EXPECT_EQ(t[1].size(), 43u);
  }
}

TEST_F(ResultsTest, PutsTheClockBack) {
  stage.machine.SetTimeOfDay("00:00:00");  // as the round left it
  state.savedClock = 36000;                // 10:00:00
  stage.host.Type(5 * kSecond, "j");
  Run();
  // The key at 5 s ends the stage, so the clock should read about 36005. The lower bound shows
  // that it was put back before the wait and ran on: setting it only at the end would give 36000.
  const float now = stage.machine.TimeOfDay();
  EXPECT_GE(now, 36004.0f);
  EXPECT_LE(now, 36006.0f);
}

TEST_F(ResultsTest, OnlyNEndsTheProgram) {
  struct Case {
    std::string_view name;
    HostKey key;
    char32_t character;
    bool ends;
  };
  const Case cases[] = {
      {"N", HostKey::Character, U'N', true},     {"n", HostKey::Character, U'n', true},
      {"J", HostKey::Character, U'J', false},    {"Enter", HostKey::Enter, 0, false},
      {"right arrow", HostKey::Right, 0, false}, {"Esc", HostKey::Escape, 0, false},
  };
  for (const Case& c : cases) {
    Rig s;
    RoundState round{};
    // The round's score is 0, so no name is asked and the single key reaches the question.
    HighScoreTable t = TableOf({300});
    s.host.Press(kSecond, c.key, c.character);
    std::optional<int> code;
    // ShowResults returns normally for another round and throws ProgramEnd to leave. The code
    // therefore stays empty unless the program ended.
    try {
      ShowResults(s.platform, round, t);
    } catch (const ProgramEnd& end) {
      code = end.code;
    }
    EXPECT_EQ(code.has_value(), c.ends) << c.name;
    // The score file appears only when the program ends; another round leaves the table in memory
    // alone.
    EXPECT_EQ(std::filesystem::exists(s.platform.File(kScoreFileName)), c.ends) << c.name;
    if (c.ends) {
      EXPECT_EQ(*code, 0) << c.name;
    }
  }
}

TEST_F(ResultsTest, KeysTypedAheadGoToTheNextInput) {
  FromRound();
  state.score = 50;
  // A negative remaining time is what lets the bonus be considered; a round with time left gets
  // none.
  state.remainingSeconds = -1;
  state.hits = 19;
  state.shots = 20;  // 95.0%: 200 points, about 11 seconds of count-up
  // All typed during the count-up: the wait for Enter drops "xy" up to the first
  // Enter, the name entry takes "Bo", and "n" answers the question.
  stage.host.Type(kSecond, "xy\rBo\rn");
  // The 0 is an exit code, distinct from the empty result of a normal return. The row shows 250
  // because the 200 bonus points are added to the 50 before the line is built, and the saved file
  // must hold the same row.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(table[1], "Bo            24-12-1997    95.0%       250");
  HighScoreTable saved{};
  LoadScoreTable(stage.platform.File(kScoreFileName), saved);
  EXPECT_EQ(saved[1], table[1]);
}

TEST_F(ResultsTest, KeyTypedAheadWithoutANameAnswersTheQuestion) {
  FromRound();
  state.score = 0;
  state.remainingSeconds = -1;
  state.hits = 1;
  state.shots = 2;  // no bonus: straight to the table
  stage.host.Type(0, "N");
  EXPECT_EQ(Run(), 0);
  // The host's clock has not moved: with the key already waiting, no step of the stage may wait
  // for time to pass.
  EXPECT_EQ(stage.host.Now(), 0);
}

}  // namespace
}  // namespace vostek
