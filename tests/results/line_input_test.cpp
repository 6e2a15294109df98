// The name entry's line input: the quote and comma rules, editing with Backspace
// and Esc, the echo on the text screen, and "Redo from start".

#include "results/line_input.h"

#include <gtest/gtest.h>

#include "tests/support/rig.h"

namespace vostek {
namespace {

using test::kSecond;

TEST(TakeInputText, TakesOneTextByTheQuoteAndCommaRules) {
  struct Case {
    std::string_view typed;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"Bo", "Bo"},
      {"", ""},
      {"   ", ""},
      {" \t Bo", "Bo"},
      {"Bo   ", "Bo"},
      {"Bo Anne", "Bo Anne"},
      {"Bo\t", "Bo\t"},  // only blanks are removed at the end
      {"Bo, Anne", std::nullopt},
      {"Bo,", std::nullopt},
      {",", std::nullopt},
      {"\"Bo, Anne\"", "Bo, Anne"},
      {"  \"Bo, Anne\"   ", "Bo, Anne"},
      {"\"Bo", "Bo"},
      {"\"\"", ""},
      {"\"Bo\" x", std::nullopt},
      {"\"Bo\",Anne", std::nullopt},
      {"\"Bo\"\t", std::nullopt},
      {"B\"o\"", "B\"o\""},  // a quote inside the text is an ordinary character
  };
  for (const Case& c : cases) EXPECT_EQ(TakeInputText(c.typed), c.text) << "typed [" << c.typed << "]";
}

constexpr std::string_view kPrompt = "Indtast navn (maks. 12 karakterer) : ";

class LineInputTest : public ::testing::Test {
 protected:
  test::Rig stage;
  Display& display = stage.display;

  std::string Input(int row, int column) {
    display.LocateCursor(row, column);
    return InputText(stage.platform, kPrompt);
  }
  std::string Row(int row) const { return display.RowText(row); }
  static std::string Padded(std::string text) {
    text.resize(80, ' ');
    return text;
  }
};

TEST_F(LineInputTest, EchoesAfterThePromptAndEndsTheLine) {
  stage.host.Type(kSecond, "Bo\r");
  EXPECT_EQ(Input(19, 18), "Bo");
  EXPECT_EQ(Row(19), Padded(std::string(17, ' ') + std::string(kPrompt) + "Bo"));
  EXPECT_EQ(display.CursorRow(), 20);
  EXPECT_EQ(display.CursorColumn(), 1);
}

// The host knows while a line is typed (a gamepad's buttons then type nothing).
TEST_F(LineInputTest, TheHostIsToldWhileALineIsTyped) {
  stage.host.Type(kSecond, "Bo\r");
  bool seen = false;
  stage.host.SetAgent([&](std::int64_t) { seen = seen || stage.host.InTextEntry(); });
  EXPECT_FALSE(stage.host.InTextEntry());
  Input(19, 18);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(stage.host.InTextEntry());
}

TEST_F(LineInputTest, BackspaceAndEscEditTheLine) {
  struct Case {
    std::string_view keys;
    std::string_view text;
  };
  const Case cases[] = {
      {"Bx\bo\r", "Bo"},
      {"\b\bBo\r", "Bo"},  // nothing to remove
      {"Anne\x1b"
       "Bo\r",
       "Bo"},  // Esc clears the whole line
      {"\x1b\r", ""},
      {"\tBo\r", "Bo"},  // a leading tab is skipped
  };
  for (const Case& c : cases) {
    test::Rig fresh;
    fresh.host.Type(kSecond, c.keys);
    fresh.display.LocateCursor(19, 18);
    EXPECT_EQ(InputText(fresh.platform, kPrompt), c.text) << c.keys;
    // What is left on screen is exactly the prompt and the text that was kept.
    std::string shown = std::string(17, ' ') + std::string(kPrompt) + std::string(c.text);
    if (c.keys.front() == '\t') shown = std::string(17, ' ') + std::string(kPrompt) + " Bo";
    EXPECT_EQ(fresh.display.RowText(19), Padded(shown)) << c.keys;
  }
}

TEST_F(LineInputTest, ExtendedKeysAndControlCharactersAreNotTyped) {
  stage.host.Press(kSecond, HostKey::Left);
  stage.host.Press(kSecond + 100000, HostKey::F1);
  stage.host.Type(2 * kSecond, "Bo\r");
  EXPECT_EQ(Input(19, 18), "Bo");
}

TEST_F(LineInputTest, BackspaceGoesBackAcrossTheRightEdge) {
  // 26 characters fill row 19 from column 55; the next four go to row 20.
  stage.host.Type(kSecond, std::string(26, 'a') + "bbbb" + std::string(5, '\b') + "Z\r");
  const std::string text = Input(19, 18);
  EXPECT_EQ(text, std::string(25, 'a') + "Z");
  EXPECT_EQ(Row(19).substr(54), std::string(25, 'a') + "Z");
  EXPECT_EQ(Row(20), Padded(""));
}

TEST_F(LineInputTest, EditingFollowsTheLineWhenTheWindowScrolls) {
  display.LocateCursor(23, 1);
  display.PrintText("above", true);
  // From row 24, column 38: 43 characters fit, the rest scrolls the window up once.
  stage.host.Type(kSecond, std::string(100, 'x') +
                               "\b\x1b"
                               "Bo\r");
  EXPECT_EQ(Input(24, 1), "Bo");
  EXPECT_EQ(Row(22), Padded("above"));
  EXPECT_EQ(Row(23), Padded(std::string(kPrompt) + "Bo"));
  EXPECT_EQ(Row(24), Padded(""));  // the wrapped part was cleared by Esc
  EXPECT_EQ(display.CursorRow(), 24);
}

TEST_F(LineInputTest, KeepsAtMostTheLongestLine) {
  stage.host.Type(kSecond, std::string(kMaxTypedLine + 20, 'q') + "\r", 20000);
  EXPECT_EQ(Input(19, 18), std::string(kMaxTypedLine, 'q'));
}

TEST_F(LineInputTest, ASecondItemIsRefusedWithRedoFromStart) {
  stage.host.Type(kSecond, "Bo, Anne\r");
  stage.host.Type(3 * kSecond, "\"Bo, Anne\"\r");
  EXPECT_EQ(Input(19, 18), "Bo, Anne");
  EXPECT_EQ(Row(19), Padded(std::string(17, ' ') + std::string(kPrompt) + "Bo, Anne"));
  EXPECT_EQ(Row(20), Padded(""));
  EXPECT_EQ(Row(21), Padded("Redo from start"));
  EXPECT_EQ(Row(22), Padded(std::string(kPrompt) + "\"Bo, Anne\""));
  EXPECT_EQ(display.CursorRow(), 23);
}

}  // namespace
}  // namespace vostek
