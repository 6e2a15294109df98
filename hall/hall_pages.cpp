// The hall's JSON and its page, and run ids: the SHA-256 of a recording's bytes.
#include "hall/hall_pages.h"

#include <algorithm>
#include <cstdio>

#include "platform/codepage.h"
#include "program/sha256.h"

namespace vostek::hall {

// Makes the texts the hall answers with, JSON and HTML, and checks the run ids and host names it
// is given. A table comes in as HallPlace rows; TableJson and AddTable each cut a row's line into
// its fields with SplitLine, turn the name from the game's code page into UTF-8 and escape it for
// their kind of output. WeekJson builds on TableJson's text, and TablePage puts PageHead and two
// tables together. No state is kept between calls.
std::string RunId(std::span<const std::uint8_t> recording) {
  Sha256 digest;
  digest.Add(recording);
  return digest.HexDigest();
}

// Capitals are refused, so a run has one spelling only. An id that passes can stand in a link or
// in HTML without escaping.
bool IsRunId(std::string_view id) {
  return id.size() == 64 &&
         std::ranges::all_of(id, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Accepts a name or a bracketed IPv6 address, each with or without a port. The characters let
// through include no slash, quote, space or @, so the host cannot bring a path or markup into a
// link built from it.
bool IsPlainHost(std::string_view host) {
  if (host.empty() || host.size() > 261) return false;
  std::string_view name = host;
  // A host ending in ] has no port, and its colons belong to the address. In [::1]:80 the last
  // colon splits off 80. A bare ::1 is split as well, into ":" and "1", and the name then fails
  // the test of its characters below.
  if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos && host.back() != ']') {
    const std::string_view port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5 || !std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    name = host.substr(0, colon);
  }
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
    return std::ranges::all_of(name.substr(1, name.size() - 2), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
    });
  }
  return !name.empty() && name.size() <= 253 && name.front() != '.' && name.front() != '-' &&
         std::ranges::all_of(name, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
         });
}

std::optional<std::string> PublicBase(std::string_view url) {
  std::string_view rest = url;
  std::string_view scheme;
  // At most one of the two can match, as they differ right after "http". Capitals in the scheme
  // are not accepted.
  for (const std::string_view s : {std::string_view("http://"), std::string_view("https://")})
    if (rest.starts_with(s)) scheme = s;
  if (scheme.empty()) return std::nullopt;
  rest.remove_prefix(scheme.size());
  // One final slash is forgiven: HOST/ becomes HOST. A second slash or a path stays in the text,
  // and IsPlainHost refuses it.
  if (rest.ends_with('/')) rest.remove_suffix(1);
  if (!IsPlainHost(rest)) return std::nullopt;
  return std::string(scheme) + std::string(rest);
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
    // character; as unsigned it is 195 and is copied unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20 || u == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

// Takes text in the game's code page, not UTF-8, which would be converted a second time. Both
// kinds of quote are escaped, so the result also fits inside an attribute. Control characters, tab
// and newline among them, show as the replacement character.
std::string HtmlText(std::string_view codePage) {
  std::string out;
  for (const char c : CodePageToUtf8(codePage)) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if (u < 0x20 || u == 0x7f)
          out += "&#xFFFD;";
        else
          out.push_back(c);
    }
  }
  return out;
}

std::string TableJson(const std::vector<HallPlace>& table) {
  std::string out = "{\"table\":[";
  for (std::size_t i = 0; i < table.size(); ++i) {
    const LineParts p = SplitLine(table[i].result.line);
    if (i > 0) out += ',';
    out += "{\"place\":" + std::to_string(table[i].place) + ",\"name\":" + JsonString(CodePageToUtf8(p.name)) +
           ",\"date\":" + JsonString(p.date) + ",\"rate\":" + JsonString(p.rate) +
           ",\"score\":" + std::to_string(p.score) + ",\"run\":" + JsonString(table[i].result.runId) + "}";
  }
  return out + "]}\n";
}

// Puts the period in front of TableJson's members: substr(1) drops that text's opening brace, and
// its closing brace and newline end this object too. TableJson must therefore go on starting with
// a brace directly followed by its first member. "to" is the Sunday, six days after the Monday, so
// both dates belong to the week.
std::string WeekJson(const std::vector<HallPlace>& table, const Week& week) {
  std::string all = TableJson(table);
  return "{\"period\":\"week\",\"from\":" + JsonString(GameDate(week.monday)) +
         ",\"to\":" + JsonString(GameDate(week.monday + std::chrono::days{6})) + "," + all.substr(1);
}

// Leaves the head open, so a caller can add to it before closing it, as TablePage does. The title
// goes in unescaped and must already be HTML.
std::string PageHead(const HallWords& words, const std::string& title) {
  return std::string("<!DOCTYPE html>\n<html lang=\"") + words.lang +
         "\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" +
         title +
         "</title><style>"
         "body{font-family:monospace;background:#000;color:#aaa;margin:2em;max-width:60em}"
         "table{border-collapse:collapse}td,th{padding:.2em .8em;text-align:left}"
         "td.n{text-align:right}a{color:#5ff}p{line-height:1.5}code{color:#fff}"
         ".tables{display:flex;flex-wrap:wrap;gap:1em 3em}h2{font-size:1.1em;color:#fff}"
         "h2 small{color:#aaa;font-weight:normal}</style>";
}

namespace {

// Each row's name leads to its run's page; its last cell to watching the run.
void AddTable(std::string& out, const std::vector<HallPlace>& table, const HallWords& w, const FrontPage& page) {
  out += std::string("<table>\n<tr><th>") + w.place + "</th><th>" + w.name + "</th><th>" + w.date + "</th><th>" +
         w.rate + "</th><th>" + w.points + "</th><th></th></tr>\n";
  for (const HallPlace& place : table) {
    const LineParts p = SplitLine(place.result.line);
    const std::string& id = place.result.runId;
    out += "<tr><td class=\"n\">" + std::to_string(place.place) + "</td><td><a href=\"/runs/" + id + "\">" +
           HtmlText(p.name) + "</a></td><td>" + HtmlText(p.date) + "</td><td class=\"n\">" +
           HtmlText(RateText(p.rate, page.language)) + "</td><td class=\"n\">" + std::to_string(p.score) + "</td>";
    out += "<td><a href=\"/?watch=" + id + "\">" + w.watch + "</a></td></tr>\n";
  }
  // An empty table keeps its heading and gets one row across all six columns; the span has to
  // follow when a column is added or removed.
  if (table.empty()) out += "<tr><td colspan=\"6\">" + std::string(w.none) + "</td></tr>\n";
  out += "</table>\n";
}

}  // namespace

std::string TablePage(const FrontPage& page) {
  const HallWords& w = WordsOf(page.language);
  std::string out = PageHead(w, "Vostek - Hallen") + "</head><body>\n<h1>" + w.heading + "</h1>\n";
  // Already HTML when it is filled into the sentence below. Without a known base the reader sees
  // the word URL in its place.
  const std::string command =
      "<code>vostek --hall " + HtmlText(page.base.empty() ? "URL" : page.base + "/") + "</code>";
  out += std::string("<p>") + w.whatItIs + "</p>\n<p>" +
         (page.withGame ? Fill(w.joinHere, {{"site", std::string("<a href=\"/index.html\">") + w.onThisSite + "</a>"},
                                            {"hall", command}})
                        : Fill(w.joinElsewhere, {{"hall", command}})) +
         "</p>\n<div class=\"tables\">\n<section><h2>" + w.thisWeek + " <small>" +
         Fill(w.weekSpan, {{"n", std::to_string(page.thisWeek.number)},
                           {"from", GameDate(page.thisWeek.monday)},
                           {"to", GameDate(page.thisWeek.monday + std::chrono::days{6})}}) +
         "</small></h2>\n";
  AddTable(out, page.week, w, page);
  out += std::string("</section>\n<section><h2>") + w.allTime + "</h2>\n";
  AddTable(out, page.allTime, w, page);
  out += std::string("</section>\n</div>\n<p>") + w.scoreFiles + " <a href=\"/api/table.hig\">" + w.allTime +
         "</a>, <a href=\"/api/table.hig?period=week\">" + w.thisWeek + "</a></p>\n</body></html>\n";
  return out;
}

// Gives one entry for each of `rounds`, in their order, with place 0 when the table does not hold
// it. The search goes by the run id and round number under which the hall holds the round, but the
// answer carries `r.round`, which may differ: a round 1 held as round 3 of another run at place 4
// gives round 1, place 4.
std::vector<RunPlace> PlacesOf(const std::vector<HallPlace>& table, const std::vector<HeldRound>& rounds) {
  std::vector<RunPlace> out;
  for (const HeldRound& r : rounds) {
    RunPlace p{r.round, 0};
    for (const HallPlace& place : table)
      if (place.result.runId == r.runId && place.result.round == r.heldRound) p.place = place.place;
    out.push_back(p);
  }
  return out;
}

std::string PlacesJson(const std::string& runId, bool added, const std::vector<RunPlace>& places) {
  std::string out = "{\"run\":" + JsonString(runId) + ",\"new\":" + (added ? "true" : "false") + ",\"places\":[";
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"round\":" + std::to_string(places[i].round) + ",\"place\":" + std::to_string(places[i].place) + "}";
  }
  // Closes only the list; the object stays open for the message, which is added when the run was
  // not new.
  out += "]";
  if (!added) out += ",\"message\":\"already in the hall\"";
  return out + "}\n";
}

}  // namespace vostek::hall
