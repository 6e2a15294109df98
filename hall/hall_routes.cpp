// The hall's routes, as a table, and what each answers.
#include "hall/hall_routes.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "hall/hall_pages.h"
#include "hall/hall_table.h"
#include "hall/run_page.h"
#include "hall/run_picture.h"
#include "platform/host/fnv1a.h"

namespace vostek::hall {

namespace {

// Both tables, all time and the week, ask the store for this many results, and housekeeping notes
// the places of the same ten.
constexpr int kPlaces = 10;
constexpr std::string_view kRunType = "application/vnd.vostek.run";
constexpr std::string_view kRunsPrefix = "/api/runs/";
constexpr std::string_view kRunPagePrefix = "/runs/";
constexpr std::string_view kPictureSuffix = "/picture.png";
constexpr const char* kRunPageScript = "/hall-run.js";
// The reads that may wait at once in all; the constructor lets an eighth of them, 128, come from
// one address.
constexpr std::size_t kQueuedReads = 1024;
constexpr std::chrono::minutes kHousekeepingEvery{1};
// The hall's own line in the replays' turns, for the runs it replays itself.
constexpr const char* kHallItself = "";

// Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61), so ASCII case does not count. The sizes are
// compared first because std::equal reads b as far as a goes.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// Cuts spaces and tabs from both ends. The result is a view into the caller's characters, so it
// lives no longer than they do.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

HttpResponse Json(int status, std::string body) {
  HttpResponse r;
  r.status = status;
  r.type = "application/json";
  r.body = std::move(body);
  return r;
}

// The message goes through JsonString, so quotes or run text inside it cannot break the JSON
// around it.
HttpResponse Error(int status, const std::string& message) {
  return Json(status, "{\"error\":" + JsonString(message) + "}\n");
}

// For refusals that pass with time (429 and 503): the client is told to wait 5 seconds before it
// tries again.
HttpResponse Busy(int status, const std::string& message) {
  HttpResponse r = Error(status, message);
  r.headers.emplace_back("Retry-After", "5");
  return r;
}

// The store's own words go to the log only; the client gets a general message.
HttpResponse Unavailable(const StoreUnavailable& e) {
  std::fprintf(stderr, "vostek-hall: %s\n", e.what());
  return Busy(503, "the hall's database cannot answer now; try again later");
}

// Takes a connection of its own for the call. A caller that still holds a lease makes the pool
// hand out, or open, a second one.
std::vector<HallPlace> CurrentTable(StorePool& stores) {
  auto store = stores.Take();
  return BuildHallTable(store->Best(kPlaces));
}

// The system clock counts in UTC, so the hall's day, and with it the week, changes at midnight
// UTC.
std::chrono::sys_days Today() { return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()); }

// This week's ten best: by the dates of their lines, in the week of the hall's today.
std::vector<HallPlace> WeekTable(StorePool& stores, const Week& week) {
  auto store = stores.Take();
  return BuildHallTable(store->BestOn(kPlaces, DaysOf(week)));
}

enum class Period { AllTime, Week };

// The query's period: none for all time, "week"; anything else is no period.
std::optional<Period> PeriodOf(std::string_view query) {
  // Starts as all time, which stays when no part of the query names a period; an empty result
  // means the query is to be refused.
  std::optional<Period> period = Period::AllTime;
  int seen = 0;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
    if (part != "period" && !part.starts_with("period=")) continue;
    // Only the first period part can count, and only as "period=week". "period=week&period=week"
    // ends with no period, because the second part finds seen at 2; "period=" and a bare "period"
    // give none at once.
    period = ++seen == 1 && part == "period=week" ? std::optional(Period::Week) : std::nullopt;
  }
  return period;
}

HttpResponse NoRun() { return Error(404, "no such run"); }

HttpResponse PngResponse(const std::vector<std::uint8_t>& png) {
  HttpResponse r;
  r.type = "image/png";
  r.body.assign(png.begin(), png.end());
  // A run's recording never changes, nor the round its picture shows.
  r.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
  return r;
}

// A page's tag for its bytes; a request that has them already gets 304.
HttpResponse Tagged(const HttpHead& head, HttpResponse r) {
  // The tag is a hash of the body alone, so this must run after the body is complete; equal bytes
  // get equal tags, also after a restart.
  std::uint64_t hash = kFnvOffset;
  hash = Fnv1a(std::span(reinterpret_cast<const std::uint8_t*>(r.body.data()), r.body.size()), hash);
  // 16 hexadecimal digits, two quotes and the closing zero take 19 of the 24 characters.
  char tag[24];
  std::snprintf(tag, sizeof tag, "\"%016llx\"", static_cast<unsigned long long>(hash));
  r.headers.emplace_back("ETag", tag);
  const std::string_view asked = head.Field("If-None-Match");
  // Looks for the tag anywhere in the field, so a list of tags and the weak form W/"..." match
  // too. The quotes are part of the tag, so a piece of a longer one does not match.
  if (asked.find(tag) != std::string_view::npos || Trim(asked) == "*") {
    r.status = 304;
    r.body.clear();
    r.type.clear();
  }
  return r;
}

// The query has this parameter ("watch=ID", "play").
bool HasParameter(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    // The name must be the whole part or be followed by "=": "watch" and "watch=ID" count,
    // "watching=1" does not. The size is checked before the character after the name is read.
    if (part == name || (part.starts_with(name) && part.size() > name.size() && part[name.size()] == '=')) return true;
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return false;
}

}  // namespace

int ReplaysAtOnce(const HallRules& rules) {
  // A number given in the rules is used as it is; the limits of 1 and 256 below are for the
  // counted processors only.
  if (rules.replays > 0) return rules.replays;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                             ? CPU_COUNT(&allowed)
                             : static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0 when it cannot tell, and the queue still needs one thread.
  return std::clamp(processors, 1, 256);
}

StorePool::Lease StorePool::Take() {
  {
    // The lock covers only the list of free connections. Opening a new one happens after it is
    // released, so a slow database does not hold up threads that could take or return another.
    const std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      auto store = std::move(free_.back());
      free_.pop_back();
      return Lease(*this, std::move(store));
    }
  }
  return Lease(*this, OpenStore(url_));
}

// Called by the lease's destructor, so a connection comes back also when an exception ends its
// use. The list has no limit of its own: it grows to the most leases held at one time.
void StorePool::Give(std::unique_ptr<HallStore> store) {
  if (!store) return;
  const std::lock_guard lock(mutex_);
  free_.push_back(std::move(store));
}

// A route: its method and path (or the start of its path), whether it takes a
// body, and what serves it.
struct Hall::Route {
  std::string_view method;  // a "GET" route also answers HEAD
  std::string_view path;
  bool prefix;
  bool withBody;
  void (Hall::*serve)(HttpRequest&, HttpReply&);
};

const Hall::Route* Hall::FindRoute(std::string_view path) {
  // The first match wins. "/api/runs" and "/" must match whole, so the first does not catch
  // "/api/runs/ID" and the last does not catch every path; what matches nothing here is left for
  // the site's files.
  static constexpr std::array<Route, 7> kRoutes = {{
      {"POST", "/api/runs", false, true, &Hall::Submit},
      {"GET", "/api/table", false, false, &Hall::Table},
      {"GET", "/api/table.hig", false, false, &Hall::ScoreFile},
      {"GET", kRunsPrefix, true, false, &Hall::ServeRecording},
      {"GET", kRunPagePrefix, true, false, &Hall::RunRoute},
      {"GET", kRunPageScript, false, false, &Hall::RunScript},
      {"GET", "/", false, false, &Hall::Page},
  }};
  for (const Route& r : kRoutes)
    if (r.prefix ? path.starts_with(r.path) : path == r.path) return &r;
  return nullptr;
}

Hall::Hall(const HallRules& rules, const std::string& db, ReplayWorkers& replays)
    : rules_(rules),
      stores_(db),
      replays_(replays),
      submissions_(rules.ratePerSecond, rules.rateBurst),
      site_(rules.site),
      readers_(rules.storeThreads, kQueuedReads, kQueuedReads / 8),
      replayers_(ReplaysAtOnce(rules), rules.queuedReplays, std::max<std::size_t>(1, rules.queuedReplays / 8)) {
  // An empty site means there is none, which is allowed; only a folder that was named and cannot
  // be used stops the start.
  if (!rules_.site.empty() && !site_.Valid())
    throw std::runtime_error(rules_.site.string() + " is not a folder (--site)");
  // Opens the store: a wrong database stops the start here.
  Housekeeping(false);
  // Waits a minute at a time until stopped_ is set. The mutex is let go while the store is worked
  // on, so the destructor can set the flag during a pass.
  keeper_ = std::thread([this] {
    std::unique_lock lock(housekeeping_);
    while (!stopping_.wait_for(lock, kHousekeepingEvery, [this] { return stopped_; })) {
      lock.unlock();
      Housekeeping(true);
      lock.lock();
    }
  });
  // The first turn of a chain: each run found queues the next turn, on the same queue as the
  // submissions and under the hall's own name.
  replayers_.Push(kHallItself, [this] { FindOldRuns(0); });
}

Hall::~Hall() {
  {
    // Set under the mutex, so that the keeper cannot check the flag, miss the notification and
    // then sleep another minute. The join below waits for a pass that has already begun.
    const std::lock_guard lock(housekeeping_);
    stopped_ = true;
  }
  stopping_.notify_all();
  keeper_.join();
}

HttpAdmission Hall::Admit(const HttpHead& head) {
  const bool reading = head.method == "GET" || head.method == "HEAD";
  const Route* route = FindRoute(head.path);
  if (!route) {
    // A path outside the table may still be a file of the site. Handle finds no route for it
    // either and passes it to SiteFile.
    if (reading && !rules_.site.empty()) return {};
    return {Error(404, "no such page"), 0};
  }
  // HEAD is taken wherever GET is. A GET for "/api/runs" gets 405 with "Allow: POST".
  if (!(head.method == route->method || (reading && route->method == "GET"))) {
    HttpResponse r = Error(405, "this page takes " + std::string(route->method));
    r.headers.emplace_back("Allow", route->method == "GET" ? "GET, HEAD" : std::string(route->method));
    return {std::move(r), 0};
  }
  if (!route->withBody) return {};
  // A run: of its own type, so that no other site's page can send one with a
  // plain form or text POST; as it is, without a compression we did not ask for.
  const std::string_view type = Trim(head.Field("Content-Type").substr(0, head.Field("Content-Type").find(';')));
  // The type was cut at the first ";", so parameters after it do not matter, nor does the case of
  // the letters.
  if (!SameLetters(type, kRunType))
    return {Error(415, "a run is sent as " + std::string(kRunType) + " (the file vostek --record writes)"), 0};
  // These checks come before the rate limit, so a submission refused for its form does not use up
  // the address's allowance.
  const std::string_view encoding = Trim(head.Field("Content-Encoding"));
  if (!encoding.empty() && !SameLetters(encoding, "identity"))
    return {Error(415, "a run is sent as it is, without a Content-Encoding"), 0};
  // Taken before the body is read: a refused client sends its body for nothing.
  if (!submissions_.Take(head.address)) {
    HttpResponse r = Busy(429, "too many submissions from this address; try again in a few seconds");
    r.close = true;
    return {std::move(r), 0};
  }
  // No answer yet: the body may come, up to the largest recording the rules allow.
  return {std::nullopt, rules_.largestRecording};
}

void Hall::Handle(HttpRequest request, HttpReply reply) {
  const Route* route = FindRoute(request.head.path);
  if (!route) return SiteFile(request, reply);
  (this->*route->serve)(request, reply);
}

void Hall::Submit(HttpRequest& request, HttpReply& reply) {
  if (request.body.empty()) return reply(Error(400, "the body must be one recording (vostek --record)"));
  const std::string address = request.head.address;
  // The body moves into the job and its id is worked out there, on the replay thread, not on the
  // server's. The job gets a copy of reply, so the one here can still answer when the queue is
  // full.
  const bool queued = replayers_.Push(
      address, [this, bytes = std::move(request.body), reply] { reply(Replayed(RunId(bytes), bytes)); });
  if (!queued) reply(Busy(503, "too many runs wait for their replay now; try again in a few seconds"));
}

// Answers for a recording the hall already has, without a replay. It lists only rounds that stand
// in the table now under this very id, so the places may be an empty list.
HttpResponse Hall::Known(const std::string& id) {
  std::vector<HeldRound> rounds;
  const std::vector<HallPlace> table = CurrentTable(stores_);
  for (const HallPlace& p : table)
    if (p.result.runId == id) rounds.push_back({p.result.round, id, p.result.round});
  return Json(200, PlacesJson(id, false, PlacesOf(table, rounds)));
}

HttpResponse Hall::Replayed(const std::string& id, const std::vector<std::uint8_t>& bytes) {
  try {
    // A recording sent again is answered from the store and costs no replay. The lease ends with
    // the condition, so no connection is held while the replay below runs.
    if (stores_.Take()->HasRun(id)) return Known(id);
    const ConfinedReplay replay = replays_.Replay(bytes);
    // Refused is the run's fault, and sending it again will not help: 422. Failed is the hall's
    // trouble, so the client gets 503 and may try later.
    if (replay.kind == ConfinedReplay::Kind::Refused) return Error(422, replay.message);
    if (replay.kind == ConfinedReplay::Kind::Failed) {
      std::fprintf(stderr, "vostek-hall: a replay failed: %s\n", replay.message.c_str());
      return Busy(503, "the hall cannot replay runs now; try again later");
    }
    std::vector<NewResult> results;
    for (std::size_t i = 0; i < replay.rounds.size(); ++i) {
      const ConfinedRound& round = replay.rounds[i];
      // A round without a full table line is left out, but the others keep their numbers: if the
      // second of three is skipped, the results are rounds 1 and 3.
      if (round.tableLine.size() != static_cast<std::size_t>(kLineLength)) continue;
      // One bad date refuses the whole recording, before anything of it is stored.
      if (!LineDateIsPlausible(round.tableLine, Today())) {
        return Error(422, "the run's date " + round.tableLine.substr(kLineDateStart, kLineDateLength) +
                              " is not a real day from 01-01-1980 to tomorrow");
      }
      results.push_back(
          {static_cast<int>(i + 1), round.tableLine, round.play,
           RoundFacts{true, round.hits, round.shots, round.caught, round.remainingSeconds, round.ticks, round.bonus}});
    }
    // The answer's holders run parallel to results: holders[i] names the stored run and round that
    // hold the play of results[i], be it this run or an earlier one.
    const AddedRun added = stores_.Take()->AddRun(id, bytes, results);
    // Read after the run was added, so that its own results are in the table the places are looked
    // up in.
    const std::vector<HallPlace> table = CurrentTable(stores_);
    std::vector<HeldRound> held;
    for (std::size_t i = 0; i < results.size(); ++i)
      held.push_back({results[i].round, added.holders[i].runId, added.holders[i].round});
    const std::vector<RunPlace> places = PlacesOf(table, held);
    // Nothing new was stored, so the answer names the run that holds the first round's play, or
    // this id when there were no results.
    if (!added.stored) return Json(200, PlacesJson(held.empty() ? id : held[0].runId, false, places));
    // A recording that holds a place is kept for good, and its places are its best so far.
    std::vector<HallPlace> own;
    for (const HallPlace& p : table)
      if (p.result.runId == id) own.push_back(p);
    // Noted at once and not left to the next housekeeping, which may be a minute away: a place
    // lost again before then would otherwise never be noted.
    if (!own.empty()) stores_.Take()->NotePlaces(own);
    HttpResponse r = Json(201, PlacesJson(id, true, places));
    r.headers.emplace_back("Location", std::string(kRunsPrefix) + id);
    return r;
  } catch (const StoreUnavailable& e) {
    return Unavailable(e);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vostek-hall: %s\n", e.what());
    return Error(500, "the hall failed on this request");
  }
}

// Runs work on a reader thread and replies from there. The request's head is moved into the job,
// so callers must copy what they need of it beforehand, as ServeRecording does with the id.
void Hall::OnStore(HttpRequest& request, HttpReply& reply, std::function<HttpResponse(const HttpHead&)> work) {
  const std::string address = request.head.address;
  const bool queued = readers_.Push(address, [head = std::move(request.head), reply, work = std::move(work)] {
    HttpResponse r;
    // The job is the only one that will reply, so whatever work throws must become an answer here.
    try {
      r = work(head);
    } catch (const StoreUnavailable& e) {
      r = Unavailable(e);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vostek-hall: %s\n", e.what());
      r = Error(500, "the hall failed on this request");
    }
    // Set last, so that it holds for errors too. The body is made in full for HEAD as well.
    r.headOnly = head.method == "HEAD";
    reply(std::move(r));
  });
  if (!queued) reply(Busy(503, "the hall is busy; try again in a few seconds"));
}

void Hall::Table(HttpRequest& request, HttpReply& reply) {
  const std::optional<Period> period = PeriodOf(request.head.query);
  // A wrong period is refused here, before it takes a place in the readers' queue.
  if (!period) return reply(Error(400, "the period is week, or none for all time"));
  OnStore(request, reply, [this, week = *period == Period::Week](const HttpHead&) {
    // Taken once, when the job runs, so the dates in the answer and the lines in its table belong
    // to the same week even around midnight.
    const Week now = WeekOf(Today());
    HttpResponse r = Json(200, week ? WeekJson(WeekTable(stores_, now), now) : TableJson(CurrentTable(stores_)));
    r.headers.emplace_back("Cache-Control", "no-cache");
    return r;
  });
}

void Hall::ScoreFile(HttpRequest& request, HttpReply& reply) {
  const std::optional<Period> period = PeriodOf(request.head.query);
  if (!period) return reply(Error(400, "the period is week, or none for all time"));
  OnStore(request, reply, [this, week = *period == Period::Week](const HttpHead&) {
    const std::vector<HallPlace> table = week ? WeekTable(stores_, WeekOf(Today())) : CurrentTable(stores_);
    // The same places as the JSON table, put in the game's score file form.
    const ScoreFileBytes bytes = EncodeScoreTable(AsScoreTable(table));
    HttpResponse r;
    r.type = "application/octet-stream";
    r.body.assign(bytes.begin(), bytes.end());
    r.headers.emplace_back("Content-Disposition", "attachment; filename=\"vut.HIG\"");
    r.headers.emplace_back("Cache-Control", "no-cache");
    return r;
  });
}

void Hall::ServeRecording(HttpRequest& request, HttpReply& reply) {
  const std::string id = request.head.path.substr(kRunsPrefix.size());
  // Checked before the id reaches the store or the file name in the header below, so only 64
  // hexadecimal digits get there.
  if (!IsRunId(id)) return reply(Error(404, "no such run"));
  OnStore(request, reply, [this, id](const HttpHead&) {
    const auto recording = stores_.Take()->Recording(id);
    // A well-formed id may also be of a run whose recording has been dropped.
    if (!recording) return Error(404, "no such run");
    HttpResponse r;
    r.type = "application/octet-stream";
    r.body.assign(recording->begin(), recording->end());
    r.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + id + ".vrec\"");
    r.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
    return r;
  });
}

void Hall::Page(HttpRequest& request, HttpReply& reply) {
  // "/?watch=ID" and "/?play" are the web game's page, when there is one.
  if (!rules_.site.empty() && (HasParameter(request.head.query, "watch") || HasParameter(request.head.query, "play"))) {
    // SiteFile opens whatever path the head holds, so the path is changed and the query stays as
    // it was.
    request.head.path = "/index.html";
    return SiteFile(request, reply);
  }
  OnStore(request, reply, [this](const HttpHead& head) {
    HttpResponse r;
    FrontPage page;
    // Chosen before the store is asked, so the busy message is in the visitor's language too.
    page.language = PreferredLanguage(head.Field("Accept-Language"));
    // Caught here and not left to OnStore, whose answer is JSON: a visitor to this page gets HTML.
    // Both outcomes share the headers below.
    try {
      page.thisWeek = WeekOf(Today());
      page.allTime = CurrentTable(stores_);
      page.week = WeekTable(stores_, page.thisWeek);
      page.withGame = !rules_.site.empty();
      page.base = Base(head);
      r.body = TablePage(page);
    } catch (const StoreUnavailable& e) {
      std::fprintf(stderr, "vostek-hall: %s\n", e.what());
      r.status = 503;
      r.body = std::string("<!DOCTYPE html><p>") + WordsOf(page.language).busy + "</p>\n";
    }
    r.type = "text/html; charset=utf-8";
    // The page has no script and loads nothing; only its inline style is let through. An addition
    // that needs more must be allowed here first.
    r.headers.emplace_back("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    r.headers.emplace_back("Cache-Control", "no-cache");
    r.headers.emplace_back("Vary", "Accept-Language");
    return r;
  });
}

void Hall::SiteFile(HttpRequest& request, HttpReply& reply) {
  std::optional<HttpResponse> file = site_.Open(request.head.path);
  if (!file) return reply(Error(404, "no such page"));
  file->headOnly = request.head.method == "HEAD";
  reply(std::move(*file));
}

void Hall::Housekeeping(bool quietly) {
  try {
    auto store = stores_.Take();
    // Places are noted before anything is dropped, so that a run now among the ten best is not
    // taken for one that never held a place.
    store->NotePlaces(BuildHallTable(store->Best(kPlaces)));
    store->DropUnkept(rules_.keepUnplaced, rules_.unplacedBytes);
  } catch (const std::exception& e) {
    // At the start the error goes on to the constructor's caller; in the keeper's thread it must
    // stop here, as an exception leaving a thread ends the program.
    if (!quietly) throw;
    std::fprintf(stderr, "vostek-hall: %s\n", e.what());
  }
}

void Hall::FindOldRuns(int found) {
  try {
    // One run a turn. Runs without plays come first; when none is left, those that lack only their
    // facts.
    std::vector<std::string> ids = stores_.Take()->RunsWithoutPlays(1);
    const bool withoutPlays = !ids.empty();
    if (!withoutPlays) ids = stores_.Take()->RunsWithoutFacts(1);
    if (ids.empty()) {
      if (found > 0)
        std::fprintf(stderr, "vostek-hall: the plays and facts of %d runs stored before are known\n", found);
      return;
    }
    std::vector<std::pair<int, std::string>> plays;
    std::vector<std::pair<int, RoundFacts>> facts;
    if (const auto recording = stores_.Take()->Recording(ids[0], true)) {
      const ConfinedReplay replay = replays_.Replay(*recording);
      if (replay.kind == ConfinedReplay::Kind::Failed) return;  // at the next start, then
      for (std::size_t i = 0; i < replay.rounds.size(); ++i) {
        const ConfinedRound& r = replay.rounds[i];
        if (r.tableLine.size() != static_cast<std::size_t>(kLineLength)) continue;
        plays.emplace_back(static_cast<int>(i + 1), r.play);
        facts.emplace_back(static_cast<int>(i + 1),
                           RoundFacts{true, r.hits, r.shots, r.caught, r.remainingSeconds, r.ticks, r.bonus});
      }
    }
    // A replay gives both, so a run found for its missing plays gets its facts in the same turn.
    if (withoutPlays) stores_.Take()->SetPlays(ids[0], plays);
    stores_.Take()->SetFacts(ids[0], facts);
    // Queued anew and not looped, so that submissions get their replays between two old runs.
    replayers_.Push(kHallItself, [this, found] { FindOldRuns(found + 1); });
  } catch (const std::exception& e) {
    // No next turn is queued after an error; the search begins again when the hall is next
    // started.
    std::fprintf(stderr, "vostek-hall: %s\n", e.what());
  }
}

std::string Hall::Base(const HttpHead& head) const {
  if (!rules_.publicUrl.empty()) return rules_.publicUrl;
  const std::string_view host = head.Field("Host");
  return IsPlainHost(host) ? "http://" + std::string(host) : std::string();
}

void Hall::RunRoute(HttpRequest& request, HttpReply& reply) {
  std::string_view rest = std::string_view(request.head.path).substr(kRunPagePrefix.size());
  const bool picture = rest.ends_with(kPictureSuffix);
  // "/runs/ID/picture.png" leaves "ID". Anything else around the id, such as a "/" after it, fails
  // the check below.
  if (picture) rest.remove_suffix(kPictureSuffix.size());
  const std::string id(rest);
  if (!IsRunId(id)) return reply(NoRun());
  if (picture) return RunPictureOf(request, reply, id);
  RunPageOf(request, reply, id);
}

void Hall::RunPageOf(HttpRequest& request, HttpReply& reply, const std::string& id) {
  OnStore(request, reply, [this, id](const HttpHead& head) {
    std::optional<StoredRun> run = stores_.Take()->Run(id);
    if (!run) return NoRun();
    RunPageParts parts;
    parts.id = id;
    parts.run = std::move(*run);
    parts.table = CurrentTable(stores_);
    parts.base = Base(head);
    parts.language = PreferredLanguage(head.Field("Accept-Language"));
    HttpResponse r;
    r.type = "text/html; charset=utf-8";
    r.body = RunPage(parts);
    // Unlike the front page, this one may load the hall's own script and the run's picture, both
    // from the same address.
    r.headers.emplace_back("Content-Security-Policy",
                           "default-src 'none'; style-src 'unsafe-inline'; script-src 'self'; img-src 'self'");
    // The browser may keep the page but must ask each time; with the tag, an unchanged page costs
    // only a 304.
    r.headers.emplace_back("Cache-Control", "no-cache");
    r.headers.emplace_back("Vary", "Accept-Language");
    return Tagged(head, std::move(r));
  });
}

void Hall::RunPictureOf(HttpRequest& request, HttpReply& reply, const std::string& id) {
  // Does not go through OnStore, because the answer may have to come later from a replay thread
  // and not from this job.
  const std::string address = request.head.address;
  const bool queued = readers_.Push(address, [this, id, address, head = std::move(request.head), reply] {
    HttpResponse r;
    // False once the replay job has taken over the reply. Exactly one of the two may answer, so
    // each path that fails to hand it over sets this back to true.
    bool answered = true;
    try {
      if (const auto png = stores_.Take()->Picture(id)) {
        r = Tagged(head, PngResponse(*png));
      } else if (!stores_.Take()->Run(id)) {
        r = NoRun();
      } else {
        // Made by a replay, which takes its turn with the runs: the job holds
        // only the id, and the queue's bound is the replays'.
        answered = false;
        // The head is copied, not moved, as this job still needs it if the queue refuses.
        const bool waiting = replayers_.Push(address, [this, id, head, reply] {
          HttpResponse made = MadePicture(id);
          // Only a picture is tagged: otherwise "If-None-Match: *" would turn an error into a 304.
          if (made.status == 200) made = Tagged(head, std::move(made));
          made.headOnly = head.method == "HEAD";
          reply(std::move(made));
        });
        if (!waiting) {
          r = Busy(503, "too many replays wait now; try again in a few seconds");
          answered = true;
        }
      }
    } catch (const StoreUnavailable& e) {
      r = Unavailable(e);
      answered = true;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vostek-hall: %s\n", e.what());
      r = Error(500, "the hall failed on this request");
      answered = true;
    }
    if (!answered) return;
    r.headOnly = head.method == "HEAD";
    reply(std::move(r));
  });
  if (!queued) reply(Busy(503, "the hall is busy; try again in a few seconds"));
}

HttpResponse Hall::MadePicture(const std::string& id) {
  try {
    // Another request may have made it meanwhile.
    if (const auto png = stores_.Take()->Picture(id)) return PngResponse(*png);
    // The run may have been dropped while this job waited, so both it and its recording are looked
    // up again; a lack of either gives the 404.
    const std::optional<StoredRun> run = stores_.Take()->Run(id);
    const auto recording = run ? stores_.Take()->Recording(id) : std::nullopt;
    if (!recording) return Error(404, "no picture of this run can be made: its recording is no longer kept");
    // The replay is asked for the picture of the run's leading round.
    const ConfinedReplay replay = replays_.Replay(*recording, LeadingRound(*run));
    if (replay.kind == ConfinedReplay::Kind::Failed) {
      std::fprintf(stderr, "vostek-hall: a replay failed: %s\n", replay.message.c_str());
      return Busy(503, "the hall cannot replay runs now; try again later");
    }
    const std::vector<std::uint8_t> png = PicturePng(replay.picture);
    if (replay.kind != ConfinedReplay::Kind::Replayed || png.empty())
      return Error(404, "no picture of this run can be made: it no longer replays");
    // Kept before it is sent, so later requests are served by a reader without a replay.
    stores_.Take()->SetPicture(id, png);
    return PngResponse(png);
  } catch (const StoreUnavailable& e) {
    return Unavailable(e);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vostek-hall: %s\n", e.what());
    return Error(500, "the hall failed on this request");
  }
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): a route, served through the routes' table
void Hall::RunScript(HttpRequest& request, HttpReply& reply) {
  // The script comes from the program itself, not the store, so it is answered at once without a
  // queue.
  HttpResponse r;
  r.type = "text/javascript; charset=utf-8";
  r.body = std::string(RunPageScript());
  r.headers.emplace_back("Cache-Control", "public, max-age=3600");
  // Tagged while the whole body is there, so HEAD and GET give the same tag.
  r = Tagged(request.head, std::move(r));
  r.headOnly = request.head.method == "HEAD";
  reply(std::move(r));
}

}  // namespace vostek::hall
