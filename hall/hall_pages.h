#pragma once
// What the hall answers with: its table as JSON and as a plain page, the places
// a run took, and a run's id from its bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hall/hall_table.h"
#include "hall/hall_words.h"

namespace vostek::hall {

// A recording's id, by which it is fetched: the SHA-256 of its bytes in
// lowercase hexadecimal. (Which play it holds is the round's own digest.)
std::string RunId(std::span<const std::uint8_t> recording);
// True for the form RunId gives (64 lowercase hexadecimal digits).
bool IsRunId(std::string_view id);

// True for a Host field that is a plain host name or address, with or without
// a port: letters, digits, dots and hyphens, or an IPv6 address in brackets.
bool IsPlainHost(std::string_view host);
// The hall's public address from --public-url: "http://" or "https://", a plain
// host and port, nothing after but one "/"; given without the "/". None for
// anything else.
std::optional<std::string> PublicBase(std::string_view url);

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view utf8);
// Code-page bytes as UTF-8 with the HTML specials and control characters escaped.
std::string HtmlText(std::string_view codePage);

// {"table":[{"place":1,"name":"...","date":"dd-mm-yyyy","rate":"100.0%","score":1832,"run":"ID"}, ...]}
std::string TableJson(const std::vector<HallPlace>& table);
// The week's table: {"period":"week","from":"dd-mm-yyyy","to":"dd-mm-yyyy","table":[...]}.
std::string WeekJson(const std::vector<HallPlace>& table, const Week& week);

// What "/" shows: what the hall is and how to get in, this week's ten best
// and those of all time. Each row links to its run's page ("/runs/ID") and
// to watching it ("/?watch=ID", the game's page when the hall has the site).
struct FrontPage {
  std::vector<HallPlace> allTime;
  std::vector<HallPlace> week;
  Week thisWeek;
  bool withGame = false;
  std::string base;  // the hall's address as its visitors use it, "" when not known
  Language language = Language::Danish;
};
// A page that needs no script.
std::string TablePage(const FrontPage& page);
// The page's head up to its body: the style every page of the hall shares.
std::string PageHead(const HallWords& words, const std::string& title);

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
