// The command line read against the options table, and the help text made from it.
#include "program/options.h"

#include <cstdio>

namespace vostek {

namespace {

// Turns argv into a CommandLine by looking each word up in a table whose rows carry their own
// setter, then checks the combinations once all words are read. The same rows give the help text,
// so a row added here is both accepted and listed. The setters capture nothing, which lets them
// convert to the plain function pointer in OptionRow. Parsing prints nothing: a problem travels
// back as text in the result, and AnswerCommandLine prints it and picks the exit code.
constexpr OptionRow kGameOptions[] = {
    {"--timing", "", "report on exit how promptly the frames followed the timer",
     [](Options& o, std::string_view) { o.timing = true; }},
    {"--no-wait", "", "end after the farewell or an error report without waiting for a key (for scripts)",
     [](Options& o, std::string_view) { o.wait = false; }},
    {"--record", "FILE", "play, and record the run into FILE",
     [](Options& o, std::string_view file) { o.record = file; }},
    {"--replay", "FILE", "play the run recorded in FILE again, headless and at full speed",
     [](Options& o, std::string_view file) { o.replay = file; }},
    {"--watch", "", "with --replay: show the replay in the window at the recorded pace",
     [](Options& o, std::string_view) { o.watch = true; }},
    {"--no-focus-pause", "", "keep playing when the window loses the keyboard (F1 and Pause still pause)",
     [](Options& o, std::string_view) { o.focusPause = false; }},
    {"--no-sound", "", "play without sound this time (F2 turns it on and off, and the choice is kept)",
     [](Options& o, std::string_view) { o.sound = false; }},
    {"--write-scores", "", "with --replay: keep the score file the replay ends with",
     [](Options& o, std::string_view) { o.writeScores = true; }},
    {"--mismatch-pictures", "FOLDER",
     "with --replay: write the recorded and the replayed picture of a frame that differs into FOLDER",
     [](Options& o, std::string_view folder) { o.mismatchPictures = folder; }},
    {"--hall", "URL", "play, and send the run's recording to the hall at URL when the run ends",
     [](Options& o, std::string_view url) { o.hall = url; }},
};

// --help and --version are answered before any game option is looked at.
constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";

const OptionRow* FindRow(std::span<const OptionRow> table, std::string_view name) {
  for (const OptionRow& row : table) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Starts from a fresh CommandLine, so options set before the mistake are dropped.
CommandLine Wrong(std::string problem) {
  CommandLine c;
  c.action = CommandAction::Wrong;
  c.problem = std::move(problem);
  return c;
}

}  // namespace

std::span<const OptionRow> GameOptions() { return kGameOptions; }

// Reads left to right and stops at the first help, version or mistake: "--timing --help" gives
// Help with default options, while "--x --help" gives Wrong.
CommandLine ReadCommandLine(int argc, const char* const* argv, std::span<const OptionRow> table) {
  CommandLine command;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == kHelp) return CommandLine{CommandAction::Help, {}, {}};
    if (word == kVersion) return CommandLine{CommandAction::Version, {}, {}};
    // Splits at the first '=' only, so "--record=a=b" has the value "a=b". Without one, npos makes
    // substr keep the whole word.
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    const OptionRow* row = name.starts_with("--") ? FindRow(table, name) : nullptr;
    if (row == nullptr) {
      return Wrong(word.starts_with("-") ? "unknown option " + std::string(name)
                                         : "unexpected argument " + std::string(word));
    }
    std::string_view value;
    // Tests for the '=' itself, so "--timing=" is refused as well.
    if (row->argument.empty()) {
      if (equals != std::string_view::npos) return Wrong(std::string(name) + " takes no value");
    } else if (equals != std::string_view::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < argc) {
      // Takes the next word whatever it looks like and steps past it, so the loop does not read it
      // as an option.
      value = argv[++i];
    } else {
      return Wrong(std::string(name) + " needs " + std::string(row->argument));
    }
    // An empty string in Options means "not given", so an empty value must not reach the setter.
    if (!row->argument.empty() && value.empty())
      return Wrong(std::string(name) + " needs " + std::string(row->argument));
    // A repeated option overwrites its earlier value.
    row->set(command.options, value);
  }
  const Options& o = command.options;
  // Checked after the loop, so the order of the words does not matter.
  if (!o.record.empty() && !o.replay.empty()) return Wrong("--record and --replay do not go together");
  if (!o.hall.empty() && !o.replay.empty()) return Wrong("--hall and --replay do not go together");
  if ((o.watch || o.writeScores || !o.mismatchPictures.empty()) && o.replay.empty())
    return Wrong("--watch, --write-scores and --mismatch-pictures go with --replay");
  return command;
}

std::string HelpText(std::span<const OptionRow> table) {
  std::string text =
      "usage: vostek [OPTION]...\n"
      "The shooting gallery. Plays in the current folder when it holds the data\n"
      "files, otherwise in the game folder $XDG_DATA_HOME/vostek.\n\n";
  auto line = [&text](std::string left, std::string_view help) {
    left = "  " + left;
    // "--record FILE" is 15 characters with its indent and gets 7 spaces; "--mismatch-pictures
    // FOLDER" is 28, past the column, and gets two.
    if (left.size() < 22)
      left.resize(22, ' ');
    else
      left += "  ";
    text += left;
    text += help;
    text += '\n';
  };
  for (const OptionRow& row : table) {
    std::string left(row.name);
    if (!row.argument.empty()) left += " " + std::string(row.argument);
    line(left, row.help);
  }
  line(std::string(kHelp), "show this help and end");
  line(std::string(kVersion), "show the version and end");
  return text;
}

// Joined by the preprocessor's literals, so VOSTEK_VERSION must be a string literal.
std::string VersionText() { return "vostek " VOSTEK_VERSION "\n"; }

int AnswerCommandLine(const CommandLine& command) {
  switch (command.action) {
    case CommandAction::Help:
      std::fputs(HelpText().c_str(), stdout);
      return 0;
    case CommandAction::Version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case CommandAction::Wrong:
      std::fprintf(stderr, "vostek: %s\n%s", command.problem.c_str(), HelpText().c_str());
      return 2;
    // Play also gives 0, so a caller must look at the action to tell it from an answered command.
    case CommandAction::Play:
      break;
  }
  return 0;
}

}  // namespace vostek
