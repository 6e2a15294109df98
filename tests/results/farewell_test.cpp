// The farewell: the table saved, the text shown bright white and written to the
// console, and the program's end with exit code 0.

#include "results/farewell.h"

#include <gtest/gtest.h>

#include "platform/fatal_error.h"
#include "tests/support/rig.h"

namespace vostek {
namespace {

const char* const kFarewell[10] = {
    "                 Thanks for using a program from TZR Products.",
    "                    Fanletters, money etc. is to be sent to",
    "",
    "                                Mikkel Lindholt",
    "                                Solsikkevej 17",
    "                                  4321 Lilleby",
    "                                     Denmark",
    "                             E-mail: mikkel@example.com",
    "                 Alternate E-mail: m.lindholt@example.org",
    "",
};

// ShowFarewell leaves by throwing ProgramEnd. If it returned instead, code would stay empty and
// the ASSERT would stop the test before the screen checks.
TEST(Farewell, SavesShowsTheTextAndEndsWithCode0) {
  test::Rig stage;
  HighScoreTable table{};
  table.fill(std::string(kLineLength, '\0'));
  table[1] = "Bo            24-12-1997    87.5%      1234";
  // Leftover text on row 19, below the ten farewell lines, so that a blank row 19 afterwards
  // proves the clearing.
  stage.display.LocateCursor(19, 19);
  stage.display.PrintText("Du fik", false);

  std::optional<int> code;
  try {
    ShowFarewell(stage.platform, table);
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  ASSERT_EQ(code, 0);

  HighScoreTable saved{};
  LoadScoreTable(stage.platform.File(kScoreFileName), saved);
  // Score lines are numbered from 1, so the loop runs 1 to 10 and leaves index 0 uncompared.
  for (int line = 1; line <= 10; ++line) EXPECT_EQ(saved[line], table[line]);

  std::string console;
  for (int line = 0; line < 10; ++line) {
    std::string row(kFarewell[line]);
    // The console gets the line unpadded, so it is appended before resize fills the row to the 80
    // columns of the screen.
    console += row + "\n";
    row.resize(80, ' ');
    EXPECT_EQ(stage.display.RowText(line + 1), row) << line + 1;
  }
  // The indents of the rules, counted: lines 1 to 10.
  const std::size_t indents[10] = {17, 20, 0, 32, 32, 34, 37, 29, 17, 0};
  // These counts don't depend on kFarewell, so a space miscounted there still shows up. An indent
  // of 0 marks an empty line, where find_first_not_of gives npos.
  for (int line = 1; line <= 10; ++line) {
    const std::string row = stage.display.RowText(line);
    const std::size_t text = row.find_first_not_of(' ');
    if (indents[line - 1] == 0) {
      EXPECT_EQ(text, std::string::npos) << "line " << line << " is empty";
    } else {
      EXPECT_EQ(text, indents[line - 1]) << "line " << line;
    }
  }
  EXPECT_EQ(stage.display.RowText(8).substr(29, 8), "E-mail: ");
  EXPECT_EQ(stage.display.RowText(9).substr(17, 18), "Alternate E-mail: ");
  EXPECT_EQ(stage.display.RowText(19), std::string(80, ' '));  // the screen was cleared
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(stage.display.Cell(row, 1).attr, 15) << row;
  // Ten lines printed from row 1, each ending its row, leave the cursor at row 11, column 1.
  EXPECT_EQ(stage.display.CursorRow(), 11);
  EXPECT_EQ(stage.display.CursorColumn(), 1);
  EXPECT_EQ(stage.host.Console(), console);
}

TEST(Farewell, FailedSaveShowsNoFarewell) {
  test::Rig stage;
  // A directory in the score file's place makes the save fail, since it can't be opened for
  // writing.
  std::filesystem::create_directory(stage.platform.File(kScoreFileName));
  stage.display.LocateCursor(19, 19);
  stage.display.PrintText("Du fik", false);
  HighScoreTable table{};
  try {
    ShowFarewell(stage.platform, table);
    FAIL() << "returned";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number, error::kPathFileAccessError);
  } catch (const ProgramEnd&) {
    FAIL() << "ended normally";
  }
  // The old text still on screen and the empty console show that the save comes before any
  // clearing or output. Column 19 is index 18 in the row string.
  EXPECT_EQ(stage.display.RowText(19).substr(18, 6), "Du fik");
  EXPECT_EQ(stage.host.Console(), "");
}

}  // namespace
}  // namespace vostek
