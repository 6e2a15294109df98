#pragma once
// What the hall answers with: its table as JSON and as a plain page, the places
// a run took, and a run's id from its bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hall/hall_table.h"

namespace vostek::hall {

// A recording's id, by which it is fetched: the SHA-256 of its bytes in
// lowercase hexadecimal. (Which play it holds is the round's own digest.)
std::string RunId(std::span<const std::uint8_t> recording);
// True for the form RunId gives (64 lowercase hexadecimal digits).
bool IsRunId(std::string_view id);

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view utf8);
// Code-page bytes as UTF-8 with the HTML specials and control characters escaped.
std::string HtmlText(std::string_view codePage);

// {"table":[{"place":1,"name":"...","date":"dd-mm-yyyy","rate":"100.0%","score":1832,"run":"ID"}, ...]}
std::string TableJson(const std::vector<HallPlace>& table);
// The table as a page that needs no script; each row links to "/?watch=ID".
std::string TablePage(const std::vector<HallPlace>& table, bool withGame);

// The places of a run's rounds in `table`: {"round":R,"place":P}, P 0 when
// the result holding the round's play is not among the ten best (now).
struct RunPlace {
  int round = 0;
  int place = 0;
};
// A round of a submitted run, and the stored result that holds its play (the
// run's own when it was new).
struct HeldRound {
  int round = 0;
  std::string runId;
  int heldRound = 0;
};
std::vector<RunPlace> PlacesOf(const std::vector<HallPlace>& table, const std::vector<HeldRound>& rounds);
// {"run":ID,"new":true,"places":[...]}; a run whose plays were all there
// already has "new":false and "message":"already in the hall".
std::string PlacesJson(const std::string& runId, bool added, const std::vector<RunPlace>& places);

}  // namespace vostek::hall
