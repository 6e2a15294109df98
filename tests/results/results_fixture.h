#pragma once
// The results tests' fixture: one results stage on the test rig (the round's
// outcome, the table, the keys of the script), a table of given scores, and a
// row padded to the screen's width.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "results/results_screen.h"
#include "tests/support/rig.h"

namespace vostek::test {

inline std::string Padded(std::string text, std::size_t width = 80) {
  text.resize(width, ' ');
  return text;
}

// Lines 1 to 10 holding the given scores (the rest empty, as a short file gives).
inline HighScoreTable TableOf(std::vector<int> scores) {
  HighScoreTable table{};
  for (int line = 1; line <= 10; ++line) table[line] = std::string(kLineLength, '\0');
  for (std::size_t i = 0; i < scores.size(); ++i)
    table[i + 1] =
        BuildScoreLine("Line" + std::to_string(i + 1), "01-02-1996", 500, static_cast<std::int16_t>(scores[i]));
  return table;
}

// One results stage: the round's outcome, the table, and the keys of the script.
class ResultsTest : public ::testing::Test {
 protected:
  Rig stage;
  RoundState state{};
  HighScoreTable table = TableOf({});

  // The screen the round leaves behind: the 320x200 mode, text in colour 120.
  void FromRound() {
    stage.display.SetScreenMode(DisplayMode::GraphicsMode256);
    stage.display.SetForeground(120);
  }
  // Runs the stage; gives the exit code when it ended the program.
  std::optional<int> Run() {
    try {
      ShowResults(stage.platform, state, table);
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    return std::nullopt;
  }
  std::string Row(int row) const { return stage.Row(row); }
};

}  // namespace vostek::test
