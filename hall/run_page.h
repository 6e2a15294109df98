#pragma once
// A run's own page ("/runs/ID"): each of its rounds in the hall with what the
// replay knew of it, its place, the ways to watch it, a link to copy, and the
// tags a chat or a social site reads to show it with its picture.

#include <string>
#include <string_view>
#include <vector>

#include "hall/hall_store.h"
#include "hall/hall_table.h"
#include "hall/hall_words.h"

namespace vostek::hall {

struct RunPageParts {
  std::string id;
  StoredRun run;                 // at least one result
  std::vector<HallPlace> table;  // the ten best now
  std::string base;              // the hall's address as its visitors use it, "" when not known
  Language language = Language::Danish;
};

// The page, readable without its script; the script only makes the copy button work.
std::string RunPage(const RunPageParts& parts);

// The round the run's page leads with and its picture shows: its best result's
// (the highest score, the earlier round among equals).
int LeadingRound(const StoredRun& run);

// How long a play of `ticks` lasted, as m:ss to the nearest second (the game's
// clock: 1193182/65536 ticks a second).
std::string PlayLength(int ticks);

// The script of the copy button (served as /hall-run.js, the page's only script).
std::string_view RunPageScript();

}  // namespace vostek::hall
