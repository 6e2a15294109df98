// The results stage: hit rate, bonus count-up, the table with the new line, the name entry.
#include "results/results_screen.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/fatal_error.h"
#include "platform/key_codes.h"
#include "platform/one_based.h"
#include "results/farewell.h"
#include "results/line_input.h"
#include "round/round_clock.h"

namespace vostek {
namespace {

constexpr std::string_view kNamePrompt = "Indtast navn (maks. 12 karakterer) : ";
constexpr int kLastRow = kTableLines;

struct Bonus {
  int points;
  std::string_view text;
};

// The bonus of each RunRating; a rating of 2 earns none.
constexpr Bonus kBonus[] = {{200, "HARDCORE !"}, {100, "DYGTIG !"}, {0, ""}};

// "87.5", "0.5", "100.0": at least one digit before the point, exactly one after.
std::string RateNumber(int tenths) { return std::to_string(tenths / 10) + '.' + static_cast<char>('0' + tenths % 10); }

// Adds the bonus to the score one point per timer tick on the game screen.
void CountUpBonus(Platform& platform, RoundState& state, const Bonus& bonus) {
  Display& display = platform.display;
  Machine& machine = platform.machine;
  display.LocateCursor(3, 10);
  display.PrintText("Vostek var", false);
  for (int point = 0; point < bonus.points; ++point) {
    const std::uint16_t start = machine.ReadTickCount();
    // A 16-bit score has no room above 32767: that is an overflow, as any other.
    if (state.score == INT16_MAX) RaiseFatalError(error::kOverflow);
    ++state.score;
    display.LocateCursor(1, 14);
    display.PrintInteger(state.score, true);
    display.LocateCursor(3, 21);
    display.PrintText(bonus.text, false);
    machine.Cue(GameCue::BonusStep);
    while (machine.TicksSince(start) == 0) {
    }
  }
}

// The bonus step, only for a round whose time ran out.
void AwardBonus(Platform& platform, RoundState& state, int rateTenths) {
  if (state.remainingSeconds != -1) return;
  if (rateTenths < 930) state.runRating = std::max<std::int16_t>(state.runRating, kPassedMiddle);
  if (rateTenths < 910) state.runRating = kEscaped;
  if (state.runRating < kClean || state.runRating >= kEscaped) return;
  CountUpBonus(platform, state, kBonus[state.runRating]);
  WaitForEnter(platform.machine);
}

// The heading and rows 1 to 10; row `highlight` (0 for none) in bright white.
void DrawTable(Display& display, const HighScoreTable& table, int highlight) {
  display.LocateCursor(4, 29);
  display.PrintText("De ti bedste skytter", true);
  display.LocateCursor(5, 20);
  display.PrintText("-------------------------------------", true);
  for (int row = 1; row <= kLastRow; ++row) {
    if (row == highlight) display.SetTextColours(15, 0);
    // Row 10 starts one column further left, so that every line starts in column 18.
    display.LocateCursor(6 + row, row < kLastRow ? 15 : 14);
    display.PrintInteger(static_cast<std::int16_t>(row), false);
    display.PrintText(Row(table, row), true);
    if (row == highlight) display.SetTextColours(7, 0);
  }
}

void AskPlayAgain(Platform& platform, const HighScoreTable& table) {
  platform.display.LocateCursor(21, 27);
  platform.display.PrintText("Vil du spille igen ?", false);
  KeyText answer;
  while ((answer = platform.machine.PollKey()).empty()) {
  }
  if (UpperCase(answer) == key::kNoText) ShowFarewell(platform, table);
}

}  // namespace

int HitRateTenths(std::int16_t hits, std::int16_t shots) {
  if (shots <= 0 || hits <= 0) return 0;
  // In 32 bits: hits * 1000 does not fit the game's 16-bit numbers.
  const std::int32_t product = static_cast<std::int32_t>(hits) * 1000;
  std::int32_t quotient = product / shots;
  const std::int32_t twiceRemainder = 2 * (product % shots);
  if (twiceRemainder > shots || (twiceRemainder == shots && quotient % 2 != 0)) ++quotient;
  // More hits than shots cannot happen; the cap keeps every rate text in its field.
  return std::min<std::int32_t>(quotient, 1000);
}

std::string TableRateText(int tenths) {
  std::string number = RateNumber(tenths);
  return std::string(6 - number.size(), ' ') + number + '%';
}

std::string SentenceRateText(int tenths) { return ' ' + RateNumber(tenths) + '%'; }

int FindTablePlace(const HighScoreTable& table, std::int16_t score) {
  for (int row = 1; row <= kLastRow; ++row)
    if (LineScore(Row(table, row)) < score) return row;
  return 0;
}

void InsertTableLine(HighScoreTable& table, int place, std::string line) {
  if (place < 1 || place > kLastRow) return;
  ShiftTableRows(table, place);
  Row(table, place) = std::move(line);
}

std::string BuildScoreLine(std::string_view name, std::string_view dateText, int rateTenths, std::int16_t score) {
  std::string line(name.substr(0, kLineNameLength));
  line.resize(kLineNameField, ' ');
  // DateText gives mm-dd-yyyy; the table shows dd-mm-yyyy.
  line.append(dateText.substr(3, 2))
      .append("-")
      .append(dateText.substr(0, 2))
      .append("-")
      .append(dateText.substr(6, 4));
  line.append("  ");
  line.append(TableRateText(rateTenths));
  line.append(" ");
  const std::string scoreText = IntegerText(score);
  line.append(kLineScoreField - scoreText.size(), ' ').append(scoreText);
  return line;
}

void ShowResults(Platform& platform, RoundState& state, HighScoreTable& table) {
  Display& display = platform.display;
  const int rate = HitRateTenths(state.hits, state.shots);
  AwardBonus(platform, state, rate);

  display.SetScreenMode(DisplayMode::GraphicsMode16);
  display.SetScreenMode(DisplayMode::TextMode);
  display.ClearScreen();
  DrawTable(display, table, 0);

  if (const int place = FindTablePlace(table, state.score); place != 0) {
    display.LocateCursor(19, 18);
    const std::string name = InputText(platform, kNamePrompt);
    InsertTableLine(table, place, BuildScoreLine(name, platform.machine.DateText(), rate, state.score));
    display.ClearScreen();
    DrawTable(display, table, place);
  }

  const std::string sentenceRate = SentenceRateText(rate);
  RestoreClock(platform.machine, state);
  display.LocateCursor(19, 19);
  display.PrintText("Du fik ", false);
  display.PrintInteger(state.score, false);
  display.PrintText("point og en hitrate p\x86", false);
  display.PrintText(sentenceRate, true);
  AskPlayAgain(platform, table);
}

}  // namespace vostek
