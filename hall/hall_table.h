#pragma once
// The hall's table of the ten best: the places the stored results take when they
// are put into an empty score table one after the other, in the order the hall
// accepted them, by the game's own rules (equal scores go below). Also the parts
// of a table line for showing, and the table as a score file.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "results/score_table.h"

namespace vostek::hall {

// One result as the hall keeps it: the line the game wrote for it.
struct HallResult {
  std::string runId;       // the run that proved it
  int round = 0;           // its round in that run, from 1
  std::string line;        // 43 code-page bytes, as in the score file
  std::int64_t order = 0;  // when the hall accepted it; earlier first
};

// A place in the hall's table.
struct HallPlace {
  int place = 0;  // 1 to 10
  HallResult result;
};

// The table the results make, given in any order; each result is put in by the
// game's own FindTablePlace and InsertTableLine, in acceptance order.
std::vector<HallPlace> BuildHallTable(std::vector<HallResult> results);
// The places of a table as the game's table lines 1 to 10 (empty lines where
// there is no place, as in a new score file).
HighScoreTable AsScoreTable(const std::vector<HallPlace>& places);

// The parts of a line the game built: the name (its trailing blanks are the
// field's), the date dd-mm-yyyy, the rate text, and the score.
struct LineParts {
  std::string name, date, rate;
  std::int16_t score = 0;
};
LineParts SplitLine(std::string_view line);

// True when the line's date (dd-mm-yyyy at kLineDateStart) is a real day from
// 01-01-1980 to the day after `today` (a clock a little ahead is no fraud).
bool LineDateIsPlausible(std::string_view line, std::chrono::sys_days today);

// The line's day as yyyy-mm-dd (the order of days as text), or empty when
// its date field holds no digits there.
std::string LineDay(std::string_view line);

// The ISO week `day` falls in: Monday to Sunday (UTC), its number and year.
struct Week {
  std::chrono::sys_days monday;
  unsigned number = 1;  // 1 to 53
  int year = 0;         // the year of its Thursday
};
Week WeekOf(std::chrono::sys_days day);
// Its seven days as LineDay gives them.
std::vector<std::string> DaysOf(const Week& week);
// A day as the game's lines write it: dd-mm-yyyy.
std::string GameDate(std::chrono::sys_days day);

// A line's score for ordering, as the game reads it.
inline std::int16_t ResultScore(std::string_view line) { return LineScore(line); }

}  // namespace vostek::hall
