// The command line: each option, options with values, and the help text.
#include "program/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vostek {
namespace {

// Builds an argv the way main receives it: the program name goes in front, so {"--timing"} is
// passed with a count of 2 and an empty list with a count of 1. The words are taken by value, so
// the insertion leaves the caller's row as it was.
CommandLine Read(std::vector<const char*> words, std::span<const OptionRow> table = GameOptions()) {
  words.insert(words.begin(), "vostek");
  return ReadCommandLine(static_cast<int>(words.size()), words.data(), table);
}

TEST(CommandLine, GameOptions) {
  struct Case {
    std::vector<const char*> words;
    CommandAction action;
    bool timing;
    // The defaults let a row spell out only what differs: {"--no-wait"} ends in false, false,
    // which is timing off and wait off, with sound still expected on.
    bool wait = true;
    bool sound = true;
  };
  const Case cases[] = {
      {{}, CommandAction::Play, false},
      {{"--timing"}, CommandAction::Play, true},
      {{"--timing", "--timing"}, CommandAction::Play, true},
      {{"--no-wait"}, CommandAction::Play, false, false},
      {{"--no-wait", "--timing"}, CommandAction::Play, true, false},
      {{"--no-sound"}, CommandAction::Play, false, true, false},
      {{"--no-sound", "--no-wait"}, CommandAction::Play, false, false, false},
      {{"--no-sound=off"}, CommandAction::Wrong, false},
      {{"--help"}, CommandAction::Help, false},
      {{"--timing", "--version"}, CommandAction::Version, false},
      // Reading stops at the first wrong word, even before --help.
      {{"--bogus", "--help"}, CommandAction::Wrong, false},
      {{"--bogus"}, CommandAction::Wrong, false},
      {{"-t"}, CommandAction::Wrong, false},
      {{"timing"}, CommandAction::Wrong, false},
      {{"--timing=yes"}, CommandAction::Wrong, false},
      {{"--tim"}, CommandAction::Wrong, false},
      {{"--no-wait=1"}, CommandAction::Wrong, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* w : c.words) shown += std::string(w) + " ";
    SCOPED_TRACE(shown);
    const CommandLine command = Read(c.words);
    EXPECT_EQ(command.action, c.action) << command.problem;
    // Timing and wait are compared whatever the action. The row --timing --version therefore also
    // shows that an option read before --version does not come through in the result.
    EXPECT_EQ(command.options.timing, c.timing);
    EXPECT_EQ(command.options.wait, c.wait);
    if (c.action == CommandAction::Play) {
      EXPECT_EQ(command.options.sound, c.sound);
    }
    // A problem is reported exactly when the action is Wrong, so Help and Version must leave it
    // empty too.
    EXPECT_EQ(command.problem.empty(), c.action != CommandAction::Wrong);
  }
}

// A row that takes a value, as the rows of later options do.
constexpr OptionRow kTable[] = {
    {"--timing", "", "timing", [](Options& o, std::string_view) { o.timing = true; }},
    {"--speed", "N", "speed", [](Options& o, std::string_view v) { o.timing = v == "7"; }},
};

TEST(CommandLine, OptionWithValue) {
  struct Case {
    std::vector<const char*> words;
    CommandAction action;
    bool timing;  // set by --speed 7 only
  };
  const Case cases[] = {
      {{"--speed", "7"}, CommandAction::Play, true},
      {{"--speed=7"}, CommandAction::Play, true},
      {{"--speed", "8"}, CommandAction::Play, false},
      // A value that looks like an option is still the value.
      {{"--speed", "--timing"}, CommandAction::Play, false},
      {{"--speed"}, CommandAction::Wrong, false},
      {{"--speed="}, CommandAction::Wrong, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front());
    // With this table, timing shows which value arrived: "7" sets it, "8" does not. For --speed
    // --timing it stays false, whereas reading the second word as an option would have set it.
    const CommandLine command = Read(c.words, kTable);
    EXPECT_EQ(command.action, c.action) << command.problem;
    EXPECT_EQ(command.options.timing, c.timing);
  }
}

TEST(CommandLine, HelpListsEveryRow) {
  const std::string help = HelpText(kTable);
  // Searching backwards from position 0 can match only at the very start, so 0 means the text
  // begins with the usage line.
  EXPECT_EQ(help.rfind("usage: vostek", 0), 0u) << help;
  // Both descriptions start after 22 characters, whether or not the option names a value. The
  // table has no rows for --help and --version, so HelpText has to add them itself.
  for (const char* line :
       {"  --timing            timing\n", "  --speed N           speed\n", "  --help ", "  --version "}) {
    EXPECT_NE(help.find(line), std::string::npos) << line << " in\n" << help;
  }
  const std::string game = HelpText();
  for (const OptionRow& row : GameOptions()) EXPECT_NE(game.find(row.name), std::string::npos) << row.name;
}

}  // namespace
}  // namespace vostek
