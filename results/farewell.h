#pragma once
// The program's regular end: the table saved, the farewell text shown (and written
// to standard output, where it stays after the window closes), exit code 0.

#include "platform/platform.h"
#include "results/score_table.h"

namespace vostek {

// Does not return: throws ProgramEnd{0}; the entry point then holds the farewell
// on the screen until a key.
[[noreturn]] void ShowFarewell(Platform& platform, const HighScoreTable& table);

}  // namespace vostek
