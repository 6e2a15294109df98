#pragma once
// The results stage after every round: hit rate and bonus, the table of the ten
// best, the name entry, the clock put back, and the play-again question.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "results/score_table.h"
#include "round/round_state.h"

namespace vostek {

// Returns when the player wants another round; otherwise ends the program
// through ShowFarewell.
void ShowResults(Platform& platform, RoundState& state, HighScoreTable& table);

// The round's HitRate in tenths of a percent, 0 to 1000: hits * 1000 / shots
// rounded to the nearest, an exact half to the even neighbour; 0 without a shot.
int HitRateTenths(std::int16_t hits, std::int16_t shots);
// The HitRate with one decimal right-aligned in six characters, then "%".
std::string TableRateText(int tenths);
// A blank, the HitRate with one decimal, then "%".
std::string SentenceRateText(int tenths);

// The first row 1 to 10 whose LineScore is below `score` (equal scores go below),
// or 0 when the score earns no place.
int FindTablePlace(const HighScoreTable& table, std::int16_t score);
// Puts `line` in row `place` (1 to 10): the rows from there move one down, and
// the old row 10 moves to line 11, out of the table.
void InsertTableLine(HighScoreTable& table, int place, std::string line);
// A new line of exactly 43 characters: the name (at most 12 characters kept) in
// 14, the day from `dateText` (mm-dd-yyyy) as dd-mm-yyyy, two blanks, the table
// rate text, a blank, and the score right-aligned in nine.
std::string BuildScoreLine(std::string_view name, std::string_view dateText, int rateTenths, std::int16_t score);

}  // namespace vostek
