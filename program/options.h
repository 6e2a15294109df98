#pragma once
// The command line: one table of options, each with its help text and what it
// sets, so a new option is one more row. --help and --version are answered here.

#include <span>
#include <string>
#include <string_view>

namespace vostek {

// What the options ask of a run.
struct Options {
  bool timing = false;           // report on exit how promptly frames followed the timer
  bool wait = true;              // keep the farewell or an error report in the window until a key
  std::string record;            // record the run into this file
  std::string replay;            // replay the run recorded in this file instead of playing
  bool watch = false;            // show the replay in the window at the recorded pace
  bool writeScores = false;      // keep the score file the replay ends with
  std::string mismatchPictures;  // where a replay writes the pictures of a frame that differs
  std::string hall;              // send the run to the hall at this address when it ends
  bool focusPause = true;        // pause the game when the window loses the keyboard
  bool sound = true;             // sound, unless the player turned it off (F2)
};

// One row of the option table. An option with an `argument` takes a value, as
// "--name VALUE" or "--name=VALUE"; `set` stores it (empty for a plain flag).
struct OptionRow {
  std::string_view name;
  std::string_view argument;
  std::string_view help;
  void (*set)(Options& options, std::string_view value);
};

// The game's options.
std::span<const OptionRow> GameOptions();

enum class CommandAction { Play, Help, Version, Wrong };

struct CommandLine {
  CommandAction action = CommandAction::Play;
  Options options;
  std::string problem;  // for Wrong: what was wrong, e.g. "unknown option --x"
};

// Reads argv[1..argc-1] against `table`.
CommandLine ReadCommandLine(int argc, const char* const* argv, std::span<const OptionRow> table = GameOptions());

// The --help text: usage line and one line per row.
std::string HelpText(std::span<const OptionRow> table = GameOptions());

// "vostek 1.2.0": the version the package and the metadata carry.
std::string VersionText();

// Answers --help and --version on standard output (exit code 0) and a wrong
// command line on standard error with the usage (exit code 2).
int AnswerCommandLine(const CommandLine& command);

}  // namespace vostek
