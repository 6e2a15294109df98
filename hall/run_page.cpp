// A run's page: its rounds, its place, its links and its preview tags.
#include "hall/run_page.h"

#include <algorithm>

#include "hall/hall_pages.h"

namespace vostek::hall {

namespace {

// Needs at least one result, since it starts from front(). The comparison is strict, so among
// equal scores the one earlier in the list stays: with 300, 500, 500 the second result leads.
const RunResult& Leading(const StoredRun& run) {
  const RunResult* best = &run.results.front();
  for (const RunResult& r : run.results)
    if (LineScore(r.line) > LineScore(best->line)) best = &r;
  return *best;
}

// The place of the run's round in `table`, 0 when it holds none.
int PlaceNow(const std::vector<HallPlace>& table, const std::string& id, int round) {
  // Both id and round must match, because one run can hold several places with different rounds.
  for (const HallPlace& p : table)
    if (p.result.runId == id && p.result.round == round) return p.place;
  return 0;
}

// A place held now goes before the best one ever held. 0 means none in both numbers, so a run at
// place 4 whose best was 2 is shown with 4.
std::string PlaceText(const HallWords& w, int now, int best) {
  if (now > 0) return Fill(w.placeNow, {{"place", std::to_string(now)}});
  if (best > 0) return Fill(w.bestPlace, {{"place", std::to_string(best)}});
  return w.noPlace;
}

// The bonus is mentioned only for a round that ran out of time; a caught round gives just how long
// it lasted.
std::string EndingText(const HallWords& w, const RoundFacts& f) {
  if (f.caught) return Fill(w.caughtAfter, {{"time", PlayLength(f.ticks)}});
  return std::string(w.timeRanOut) + ", " +
         (f.bonus > 0 ? Fill(w.bonusOf, {{"bonus", std::to_string(f.bonus)}}) : std::string(w.noBonus));
}

// Both strings go into the row as they are, so text taken from a hall line has to pass HtmlText
// before it comes here.
void Fact(std::string& out, const char* what, const std::string& html) {
  out += std::string("<tr><th>") + what + "</th><td>" + html + "</td></tr>\n";
}

// The value lands between double quotes without any escaping, so the caller hands over text that
// is already fit for HTML.
void Meta(std::string& out, const char* kind, const char* key, const std::string& value) {
  out += std::string("<meta ") + kind + "=\"" + key + "\" content=\"" + value + "\">";
}

}  // namespace

// The test for an empty run comes first because Leading reads the first result unasked.
int LeadingRound(const StoredRun& run) { return run.results.empty() ? 0 : Leading(run).round; }

// Negative ticks count as 0. Adding half the divisor before dividing rounds to the nearest second:
// 3277 ticks are 179.99 seconds and give 180, so "3:00" and not "2:59". The product is taken in
// long long because 65536 times more than 32767 ticks overflows a 32-bit int.
std::string PlayLength(int ticks) {
  // To the nearest second: a round whose time ran out lasted its 3:00.
  const long long seconds = (static_cast<long long>(std::max(ticks, 0)) * 65536 + 1193182 / 2) / 1193182;
  const long long rest = seconds % 60;
  return std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

// Builds the whole page in one string, head first. The run must hold a result, as Leading is
// called without a test.
std::string RunPage(const RunPageParts& parts) {
  const HallWords& w = WordsOf(parts.language);
  const RunResult& lead = Leading(parts.run);
  const LineParts leadLine = SplitLine(lead.line);
  const std::string path = "/runs/" + parts.id;
  // With an empty base this is just the path. The link field shows it until the script puts in the
  // full address the browser used.
  const std::string pageUrl = parts.base + path;
  // The name is escaped here, once, so the title can go unchanged into the meta tags and the
  // heading; escaping it again there would show the entities.
  const std::string title =
      Fill(w.pointsAfter, {{"name", HtmlText(leadLine.name)}, {"score", std::to_string(leadLine.score)}});
  const int leadPlace = PlaceNow(parts.table, parts.id, lead.round);
  // Starts as the place alone. When the replay's facts are known, this text becomes the "place"
  // part of the longer sentence below; otherwise it stands by itself.
  std::string description = PlaceText(w, leadPlace, lead.bestPlace);
  if (lead.facts.known) {
    description = Fill(w.description, {{"place", description},
                                       {"hits", std::to_string(lead.facts.hits)},
                                       {"shots", std::to_string(lead.facts.shots)},
                                       {"rate", HtmlText(RateText(leadLine.rate, parts.language))},
                                       {"ending", EndingText(w, lead.facts)}});
  }
  description += std::string(" ") + w.proven;

  std::string out = PageHead(w, title + " - Vostek - Hallen");
  // Open Graph tags carry their key in "property", the Twitter card tags further down in "name".
  Meta(out, "property", "og:type", "website");
  Meta(out, "property", "og:site_name", "Vostek - Hallen");
  Meta(out, "property", "og:title", title);
  Meta(out, "property", "og:description", description);
  Meta(out, "property", "og:image", pageUrl + "/picture.png");
  Meta(out, "property", "og:image:type", "image/png");
  // Width and height must agree with what PicturePng draws, so they change together with
  // kPictureScale.
  Meta(out, "property", "og:image:width", "640");
  Meta(out, "property", "og:image:height", "400");
  Meta(out, "property", "og:image:alt", w.pictureAlt);
  Meta(out, "property", "og:url", pageUrl);
  Meta(out, "name", "twitter:card", "summary_large_image");
  Meta(out, "name", "twitter:title", title);
  Meta(out, "name", "twitter:description", description);
  Meta(out, "name", "twitter:image", pageUrl + "/picture.png");
  // This piece also closes the head that PageHead began. The script is deferred, so it runs once
  // the body is parsed and finds the button and the field.
  out += "<link rel=\"canonical\" href=\"" + pageUrl +
         "\"><script src=\"/hall-run.js\" defer></script>"
         "<style>img{image-rendering:pixelated;max-width:100%;height:auto}th{color:#fff;font-weight:normal}"
         "input{font:inherit;width:32em;max-width:100%;background:#111;color:#aaa;border:1px solid #555}</style>"
         "</head><body>\n<p><a href=\"/\">" +
         std::string(w.heading) + "</a></p>\n<h1>" + title + "</h1>\n<img src=\"" + path +
         "/picture.png\" width=\"640\" height=\"400\" alt=\"" + w.pictureAlt + "\">\n";
  for (const RunResult& r : parts.run.results) {
    const LineParts line = SplitLine(r.line);
    out += "<h2>" + Fill(w.round, {{"n", std::to_string(r.round)}}) + "</h2>\n<table>\n";
    Fact(out, w.name, HtmlText(line.name));
    Fact(out, w.date, HtmlText(line.date));
    Fact(out, w.points, std::to_string(line.score));
    // Stands in for what only a replay can tell: hits, ending and length. Name, date, points and
    // rate come from the line itself and are shown either way.
    const std::string unknown = std::string("<i>") + w.notKnown + "</i>";
    Fact(out, w.hitsAndShots,
         r.facts.known
             ? Fill(w.hitsOfShots, {{"hits", std::to_string(r.facts.hits)}, {"shots", std::to_string(r.facts.shots)}})
             : unknown);
    Fact(out, w.rate, HtmlText(RateText(line.rate, parts.language)));
    Fact(out, w.ending, r.facts.known ? EndingText(w, r.facts) : unknown);
    Fact(out, w.length, r.facts.known ? PlayLength(r.facts.ticks) : unknown);
    Fact(out, w.place, PlaceText(w, PlaceNow(parts.table, parts.id, r.round), r.bestPlace));
    out += "</table>\n";
  }
  out += "<p><a href=\"/?watch=" + parts.id + "\">" + w.watch + "</a></p>\n";
  // The download is offered only while the store still holds the recording; an unkept run loses it
  // after a time but keeps its results.
  if (parts.run.recordingKept) {
    out += "<p><a href=\"/api/runs/" + parts.id + "\" download=\"" + parts.id + ".vrec\">" + w.download + "</a> " +
           w.downloadThen + " <code>vostek --replay " + parts.id + ".vrec --watch</code></p>\n";
  }
  // The button starts hidden and the script reveals it, so a reader without scripts sees only the
  // field. data-copied hands the script its message in the page's language.
  out += std::string("<p><label for=\"link\">") + w.linkToPage + "</label> <input id=\"link\" readonly value=\"" +
         pageUrl + "\"> <button id=\"copy\" type=\"button\" hidden data-copied=\"" + w.copied + "\">" + w.copyLink +
         "</button> <span id=\"copied\" role=\"status\"></span></p>\n</body></html>\n";
  return out;
}

// The view points at a string literal, so it stays valid for the whole program. The address is
// built from the path alone, which drops any query or fragment. If the clipboard refuses the
// write, the script selects the field and uses the older copy command.
std::string_view RunPageScript() {
  return R"(// The run page's copy button: the page's own address to the clipboard.
'use strict';
(() => {
  const button = document.getElementById('copy');
  const said = document.getElementById('copied');
  const link = document.getElementById('link');
  if (!button || !said || !link) return;
  const address = new URL(location.pathname, location.href).href;
  link.value = address;
  button.hidden = false;
  button.addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(address);
    } catch {
      link.select();
      document.execCommand('copy');
    }
    said.textContent = button.dataset.copied;
  });
})();
)";
}

}  // namespace vostek::hall
