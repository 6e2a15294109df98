#pragma once
// The hall's pages in Danish and in English: which one a request prefers (its
// Accept-Language, q-values honoured), and every text the pages show, in both.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace vostek::hall {

enum class Language { Danish, English };

// `header` is the request's Accept-Language. Danish when the range it ranks
// highest is "da" or "da-*"; English otherwise, and for a request without the
// field. Equal ranks go to the one named first; a range with q=0 is not wanted.
Language PreferredLanguage(std::string_view header);

// What the pages say, in one language. HTML where a text holds markup (the
// placeholders are filled by the page, escaped).
struct HallWords {
  const char* lang;  // the html element's lang
  const char* heading;
  const char* whatItIs;       // every place proven by the hall's own replay
  const char* joinHere;       // HTML: {site} is the link to the game on this site, {hall} the command
  const char* joinElsewhere;  // HTML: {hall} the command
  const char* thisWeek;
  const char* weekSpan;  // {n} the week's number, {from} and {to} its first and last day
  const char* allTime;
  const char* onThisSite;  // the link's text
  const char *place, *name, *date, *rate, *points, *watch;
  const char* none;
  const char* scoreFiles;  // before the links to the tables as score files
  const char* busy;
  // A run's page.
  const char* round;                       // "Round {n}"
  const char *hitsAndShots, *hitsOfShots;  // {hits} of {shots}
  const char *ending, *caughtAfter, *timeRanOut, *bonusOf, *noBonus;
  const char *length, *placeNow, *bestPlace, *noPlace;
  const char* notKnown;
  const char *download, *downloadThen;
  const char *linkToPage, *copyLink, *copied;
  const char* pictureAlt;
  const char* description;  // og:description: {place}, {hits}, {shots}, {rate}, {ending}
  const char* proven;
  const char* pointsAfter;  // "{name}: {score} points"
};

const HallWords& WordsOf(Language language);

// The hit rate text of a line ("93.0%") as the language writes it.
std::string RateText(std::string_view gameRate, Language language);

// `text` with each "{key}" it holds made the key's value (values are not read for keys).
std::string Fill(const std::string& text, std::initializer_list<std::pair<std::string_view, std::string>> values);

}  // namespace vostek::hall
