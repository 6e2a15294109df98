// The hall's JSON and its page, and run ids by OpenSSL's SHA-256.
#include "hall/hall_pages.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>

#include "platform/codepage.h"

namespace vostek::hall {

std::string RunId(std::span<const std::uint8_t> recording) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(recording.data(), recording.size(), digest, &size, EVP_sha256(), nullptr);
  std::string hex;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned int i = 0; i < size; ++i) {
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 15]);
  }
  return hex;
}

bool IsRunId(std::string_view id) {
  return id.size() == 64 &&
         std::ranges::all_of(id, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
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

std::string TablePage(const std::vector<HallPlace>& table, bool withGame) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"da\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Vostek - Hallen</title><style>"
      "body{font-family:monospace;background:#000;color:#aaa;margin:2em}"
      "table{border-collapse:collapse}td,th{padding:.2em .8em;text-align:left}"
      "td.n{text-align:right}a{color:#5ff}</style></head><body>\n<h1>Hallen</h1>\n";
  if (withGame) out += "<p><a href=\"/index.html\">Spil Vostek</a></p>\n";
  out += "<table>\n<tr><th>Plads</th><th>Navn</th><th>Dato</th><th>Træf</th><th>Point</th><th></th></tr>\n";
  for (const HallPlace& place : table) {
    const LineParts p = SplitLine(place.result.line);
    out += "<tr><td class=\"n\">" + std::to_string(place.place) + "</td><td>" + HtmlText(p.name) + "</td><td>" +
           HtmlText(p.date) + "</td><td class=\"n\">" + HtmlText(p.rate) + "</td><td class=\"n\">" +
           std::to_string(p.score) + "</td><td><a href=\"/?watch=" + place.result.runId + "\">se løbet</a></td></tr>\n";
  }
  if (table.empty()) out += "<tr><td colspan=\"6\">Ingen endnu.</td></tr>\n";
  return out + "</table>\n<p><a href=\"/api/table.hig\">vut.HIG</a></p>\n</body></html>\n";
}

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
  out += "]";
  if (!added) out += ",\"message\":\"already in the hall\"";
  return out + "}\n";
}

}  // namespace vostek::hall
