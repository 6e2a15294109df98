// The farewell: the table saved, the goodbye text shown and the program's end.
#include "results/farewell.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace vostek {
namespace {

// Ten lines from row 1, column 1. The address block is set about in the middle of
// the 80 columns by its leading blanks (32, 32, 34, 37, 29 and 17).
constexpr std::array<std::string_view, 10> kFarewellText = {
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

}  // namespace

void ShowFarewell(Platform& platform, const HighScoreTable& table) {
  SaveScoreTable(platform.File(kScoreFileName), table);
  platform.machine.GetHost().FilesChanged();
  Display& display = platform.display;
  display.SetTextColours(15, 0);
  display.ClearScreen();
  std::string console;
  for (std::string_view line : kFarewellText) {
    display.PrintText(line, true);
    console.append(line).append("\n");
  }
  // Shown at once, then written to the console too, where it stays after the
  // program; the entry point keeps it in the window until a key.
  platform.machine.Present();
  platform.machine.Cue(GameCue::Farewell);
  platform.machine.WriteConsole(console);
  throw ProgramEnd{0};
}

}  // namespace vostek
