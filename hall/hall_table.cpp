// The hall's table from its results, by the game's own ordering code.
#include "hall/hall_table.h"

#include <algorithm>
#include <cstdio>

#include "results/results_screen.h"

namespace vostek::hall {

namespace {

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // A field of blanks alone gives an empty string here; going on would call substr at npos, which
  // throws.
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::vector<HallPlace> BuildHallTable(std::vector<HallResult> results) {
  // Acceptance order decides ties: an equal score goes below the one already there, so sorting by
  // score or leaving the caller's order would give other places.
  std::sort(results.begin(), results.end(), [](const HallResult& a, const HallResult& b) { return a.order < b.order; });
  HighScoreTable table{};
  for (int row = 1; row <= kTableLines; ++row) table[static_cast<std::size_t>(row)] = std::string(kLineLength, '\0');
  // Which result each row holds; -1 for a row no result has reached.
  std::array<int, kTableLines + 2> holder{};
  // The fill has to be -1, not 0, because 0 is the index of the first accepted result.
  holder.fill(-1);
  for (std::size_t i = 0; i < results.size(); ++i) {
    const int place = FindTablePlace(table, LineScore(results[i].line));
    if (place == 0) continue;
    InsertTableLine(table, place, results[i].line);
    // The holders move down from the same place as the lines, so each row still names the result
    // whose line it has. If result 0 holds row 1 and result 1 then takes row 1, holder[2] becomes
    // 0 and holder[1] becomes 1.
    ShiftTableRows(holder, place);
    holder[static_cast<std::size_t>(place)] = static_cast<int>(i);
  }
  std::vector<HallPlace> places;
  for (int row = 1; row <= kTableLines; ++row) {
    const int i = holder[static_cast<std::size_t>(row)];
    if (i >= 0) places.push_back({row, results[static_cast<std::size_t>(i)]});
  }
  return places;
}

// Each place is used directly as a row index, so it must lie within the table. Rows without a
// place keep their initial value and are not filled with zero bytes as in BuildHallTable.
HighScoreTable AsScoreTable(const std::vector<HallPlace>& places) {
  HighScoreTable table{};
  for (const HallPlace& p : places) table[static_cast<std::size_t>(p.place)] = p.result.line;
  return table;
}

LineParts SplitLine(std::string_view line) {
  LineParts parts;
  // A line that is too short gives empty parts and a score of 0, so the fixed offsets below stay
  // inside the line.
  if (line.size() < static_cast<std::size_t>(kLineLength)) return parts;
  // Only trailing blanks are cut from the name; leading ones are part of what the player wrote,
  // while the date and rate lose theirs on both sides.
  std::string_view name = line.substr(0, kLineNameLength);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  parts.name = std::string(name);
  parts.date = Trimmed(line.substr(kLineDateStart, kLineDateLength));
  parts.rate = Trimmed(line.substr(kLineRateStart, kLineRateLength));
  parts.score = LineScore(line);
  return parts;
}

}  // namespace vostek::hall

namespace vostek::hall {

bool LineDateIsPlausible(std::string_view line, std::chrono::sys_days today) {
  using namespace std::chrono;
  if (line.size() < kLineDateStart + kLineDateLength) return false;
  const std::string_view date = line.substr(kLineDateStart, kLineDateLength);
  int parts[3] = {0, 0, 0};
  // Positions 2 and 5 must be hyphens, and each moves on to the next number; every other position
  // must be a digit. "24-12-1994" gives 24, 12 and 1994.
  for (std::size_t i = 0, part = 0; i < date.size(); ++i) {
    const char c = date[i];
    if (i == 2 || i == 5) {
      if (c != '-') return false;
      ++part;
    } else if (c >= '0' && c <= '9') {
      parts[part] = parts[part] * 10 + (c - '0');
    } else {
      return false;
    }
  }
  const year_month_day day{year{parts[2]}, month{static_cast<unsigned>(parts[1])},
                           std::chrono::day{static_cast<unsigned>(parts[0])}};
  // This must come before the conversion to sys_days, which would carry a surplus day into the
  // next month: 30-02-1995 would pass as 2 March.
  if (!day.ok()) return false;
  const sys_days when{day};
  return when >= sys_days{year{1980} / January / 1} && when <= today + days{1};
}

}  // namespace vostek::hall

namespace vostek::hall {

// Only the digits are checked, not the calendar or the separators: "31-02-1995" gives
// "1995-02-31". LineDateIsPlausible is the check for a real day.
std::string LineDay(std::string_view line) {
  if (line.size() < kLineDateStart + kLineDateLength) return {};
  const std::string_view d = line.substr(kLineDateStart, kLineDateLength);
  for (const std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (d[i] < '0' || d[i] > '9') return {};
  return std::string(d.substr(6, 4)) + '-' + std::string(d.substr(3, 2)) + '-' + std::string(d.substr(0, 2));
}

Week WeekOf(std::chrono::sys_days day) {
  using namespace std::chrono;
  Week w;
  w.monday = day - days{(weekday{day}.iso_encoding() - 1)};
  // The Thursday decides which year the week belongs to. For Friday 1 January 2021 it is 31
  // December 2020, 365 days after 1 January, so the week is 365 / 7 + 1 = 53 of 2020.
  const sys_days thursday = w.monday + days{3};
  w.year = static_cast<int>(year_month_day{thursday}.year());
  const sys_days firstOfYear{year{w.year} / January / 1};
  w.number = static_cast<unsigned>((thursday - firstOfYear).count() / 7 + 1);
  return w;
}

std::vector<std::string> DaysOf(const Week& week) {
  std::vector<std::string> out;
  for (int i = 0; i < 7; ++i) {
    // The days are added to the day count before it is split into a date, so a week may cross the
    // end of a month or a year.
    const std::chrono::year_month_day d{week.monday + std::chrono::days{i}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    out.emplace_back(text);
  }
  return out;
}

std::string GameDate(std::chrono::sys_days day) {
  const std::chrono::year_month_day d{day};
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(d.day()), static_cast<unsigned>(d.month()),
                static_cast<int>(d.year()));
  return text;
}

}  // namespace vostek::hall
