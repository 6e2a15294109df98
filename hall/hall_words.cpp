// The hall's texts in both languages, and the choice between them.
#include "hall/hall_words.h"

#include <algorithm>

namespace vostek::hall {

namespace {

// The strings fill HallWords by position, so they must stand in the order of its members. One left
// out in the middle shifts all that follow without a compile error, and one left out at the end
// leaves a null pointer. A new text needs an entry in both tables.
constexpr HallWords kDanish = {
    "da",
    "Hallen",
    "Hallen er Vosteks fælles liste over de ti bedste skytter. Hver plads her er bevist: hallen har selv spillet "
    "runden igen med sin egen kopi af spillet og tager kun de point, genspilningen giver.",
    "Du kommer med, når du spiller {site} med deling slået til, eller på din egen computer med {hall}.",
    "Du kommer med, når du spiller på din egen computer med {hall}.",
    "Denne uge",
    "uge {n}, {from} til {to}",
    "Alle tider",
    "her på siden",
    "Plads",
    "Navn",
    "Dato",
    "Træfprocent",
    "Point",
    "se runden",
    "Ingen endnu.",
    "Listerne som spillets egen vut.HIG:",
    "Hallen svarer ikke lige nu.",
    "Runde {n}",
    "Træf og skud",
    "{hits} af {shots}",
    "Slutning",
    "Fanget: en rotte nåede geværet efter {time}",
    "Tiden løb ud",
    "bonus {bonus} point",
    "ingen bonus",
    "Varighed",
    "Plads {place} nu",
    "Bedste plads {place}, nu ikke blandt de ti bedste",
    "Ingen plads blandt de ti bedste",
    "ukendt",
    "Hent optagelsen",
    "og se den i spillet med",
    "Link til siden:",
    "Kopiér link",
    "Linket er kopieret.",
    "Rundens sidste billede, som spillet tegnede det",
    "{place}. {hits} træf af {shots} skud ({rate}). {ending}.",
    "Bevist: hallen har selv spillet runden igen.",
    "{name}: {score} point",
};

// The marks in braces must have the same keys as in the Danish text, since the values are looked
// up by key. Their order within a sentence is free.
constexpr HallWords kEnglish = {
    "en",
    "The hall",
    "The hall is Vostek's shared table of the ten best shots. Every place here is proven: the hall played the run "
    "again with its own copy of the game, and takes only the points that replay gives.",
    "To get in, play {site} with sharing turned on, or on your own computer with {hall}.",
    "To get in, play on your own computer with {hall}.",
    "This week",
    "week {n}, {from} to {to}",
    "All time",
    "on this site",
    "Place",
    "Name",
    "Date",
    "Hit rate",
    "Points",
    "watch the round",
    "None yet.",
    "The tables as the game's own vut.HIG:",
    "The hall cannot answer right now.",
    "Round {n}",
    "Hits and shots",
    "{hits} of {shots}",
    "How it ended",
    "Caught: a rat reached the gun after {time}",
    "The time ran out",
    "a bonus of {bonus} points",
    "no bonus",
    "Length",
    "Place {place} now",
    "Best place {place}, not among the ten best now",
    "No place among the ten best",
    "not known",
    "Download the recording",
    "and watch it in the game with",
    "Link to this page:",
    "Copy link",
    "The link is copied.",
    "The round's last picture, as the game drew it",
    "{place}. {hits} hits of {shots} shots ({rate}). {ending}.",
    "Proven: the hall played the round again itself.",
    "{name}: {score} points",
};

// Cuts spaces and tabs, the blanks HTTP allows around list items and parameters. The result points
// into the caller's text and copies nothing.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A q-value in thousandths (0 to 1000), or -1 when it is none.
int Quality(std::string_view q) {
  if (q.empty() || (q[0] != '0' && q[0] != '1')) return -1;
  int value = (q[0] - '0') * 1000;
  if (q.size() == 1) return value;
  // At most five characters, which is a digit, a point and three decimals. The limit also keeps
  // the loop from reaching a digit whose scale has fallen to 0.
  if (q[1] != '.' || q.size() > 5) return -1;
  // The first decimal is worth 100 thousandths, the next 10, then 1: "0.85" gives 0 + 800 + 50 =
  // 850.
  int scale = 100;
  for (const char c : q.substr(2)) {
    if (c < '0' || c > '9') return -1;
    value += (c - '0') * scale;
    scale /= 10;
  }
  // A leading 1 allows only zeros after the point: "1.5" comes to 1500 and is refused.
  return value <= 1000 ? value : -1;
}

bool IsDanish(std::string_view range) {
  if (range.size() < 2 || (range[0] | 0x20) != 'd' || (range[1] | 0x20) != 'a') return false;
  // The third character must be a hyphen, so "da-DK" counts as Danish but "dan" does not.
  return range.size() == 2 || range[2] == '-';
}

}  // namespace

// Reads the list once, keeping the highest rank so far and whether its range was Danish. With
// "en;q=0.8, da;q=0.9" English sets best to 800, then Danish raises it to 900 and wins. An empty
// header skips the loop and gives English.
Language PreferredLanguage(std::string_view header) {
  int best = 0;
  bool danish = false;
  while (!header.empty()) {
    const std::size_t comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    // The last item has no comma, and npos + 1 would wrap to 0, removing nothing and looping for
    // ever; the whole rest is removed instead.
    header.remove_prefix(comma == std::string_view::npos ? header.size() : comma + 1);
    const std::size_t semicolon = item.find(';');
    const std::string_view range = Trim(item.substr(0, semicolon));
    // A range without a q-value ranks as 1, the highest.
    int quality = 1000;
    for (std::string_view params = semicolon == std::string_view::npos ? "" : item.substr(semicolon + 1);
         !params.empty();) {
      const std::size_t next = params.find(';');
      const std::string_view param = Trim(params.substr(0, next));
      params.remove_prefix(next == std::string_view::npos ? params.size() : next + 1);
      if (param.size() >= 2 && (param[0] | 0x20) == 'q' && param[1] == '=') quality = Quality(Trim(param.substr(2)));
    }
    // Since best starts at 0, this drops both q=0 and the -1 of a malformed value. An equal rank
    // does not replace an earlier one, so the first named stays. Any other range, "*" among them,
    // can win too and then means English.
    if (range.empty() || quality <= best) continue;
    best = quality;
    danish = IsDanish(range);
  }
  return danish ? Language::Danish : Language::English;
}

const HallWords& WordsOf(Language language) { return language == Language::Danish ? kDanish : kEnglish; }

std::string RateText(std::string_view gameRate, Language language) {
  std::string text(gameRate);
  if (language == Language::English) return text;
  // "93.0%" as Danish writes it: "93,0 %".
  for (char& c : text)
    if (c == '.') c = ',';
  // The blank goes in before the last character, and only when that is a percent sign; other texts
  // change no more than their points.
  if (!text.empty() && text.back() == '%') text.insert(text.size() - 1, " ");
  return text;
}

std::string Fill(const std::string& text, std::initializer_list<std::pair<std::string_view, std::string>> values) {
  // One pass over the text alone: a value is never read for marks of its own.
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t open = text.find('{', at);
    const std::size_t close = open == std::string::npos ? open : text.find('}', open);
    // With no opening brace left, or one that is never closed, the rest is copied as it stands and
    // the loop ends.
    if (close == std::string::npos) {
      out.append(text, at, std::string::npos);
      break;
    }
    out.append(text, at, open - at);
    const std::string_view key = std::string_view(text).substr(open + 1, close - open - 1);
    const auto* value = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == key; });
    // A key with no value keeps its braces in the output, so a forgotten value shows on the page
    // as its mark, such as "{n}".
    if (value != values.end())
      out += value->second;
    else
      out.append(text, open, close - open + 1);
    at = close + 1;
  }
  return out;
}

}  // namespace vostek::hall
