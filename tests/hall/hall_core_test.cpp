// The hall's own rules: its table by the game's ordering, names kept as bytes and
// shown escaped, the SQLite store and its plays, the rate limit, the site's
// files, and the replays' turns. The confinement of a replay is tested in
// confinement_test.cpp, its workers in replay_workers_test.cpp.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hall/fair_queue.h"
#include "hall/hall_pages.h"
#include "hall/hall_store.h"
#include "hall/hall_table.h"
#include "hall/rate_limit.h"
#include "hall/site_files.h"
#include "results/results_screen.h"
#include "tests/support/files.h"

namespace vostek::hall {
namespace {

namespace fs = std::filesystem;
std::string Line(const std::string& name, int score) {
  return BuildScoreLine(name, "12-24-1997", 1000, static_cast<std::int16_t>(score));
}

HallResult Result(const std::string& run, int score, std::int64_t order) { return {run, 1, Line(run, score), order}; }

std::string Runs(const std::vector<HallPlace>& table) {
  std::string out;
  for (const HallPlace& p : table) out += std::to_string(p.place) + ":" + p.result.runId + " ";
  return out;
}

TEST(HallTable, ResultsTakeTheirPlacesByTheGamesRules) {
  struct Case {
    const char* what;
    std::vector<HallResult> results;
    std::string places;
  } cases[] = {
      {"higher first", {Result("a", 10, 1), Result("b", 30, 2), Result("c", 20, 3)}, "1:b 2:c 3:a "},
      {"an equal score goes below the earlier one", {Result("a", 50, 1), Result("b", 50, 2)}, "1:a 2:b "},
      {"acceptance order, not the order given", {Result("b", 50, 2), Result("a", 50, 1)}, "1:a 2:b "},
      {"no place for nothing or less", {Result("a", 0, 1), Result("b", -5, 2), Result("c", 1, 3)}, "1:c "},
  };
  for (const Case& c : cases) EXPECT_EQ(Runs(BuildHallTable(c.results)), c.places) << c.what;

  std::vector<HallResult> eleven;
  eleven.reserve(11);
  for (int i = 0; i < 11; ++i) eleven.push_back(Result(std::string(1, static_cast<char>('a' + i)), 100 + i, i));
  EXPECT_EQ(Runs(BuildHallTable(eleven)), "1:k 2:j 3:i 4:h 5:g 6:f 7:e 8:d 9:c 10:b ") << "the lowest is pushed out";
}

TEST(HallTable, TheScoreFileHoldsTheLinesAsTheGameLoadsThem) {
  // Twelve code-page bytes, text or not, and the line around them.
  std::string name;
  for (const int b : std::initializer_list<int>{0x01, 0x1b, 0x7f, 0x9b, 0xff, '<', '&', '\'', '"', ';', 0x86, 0xe1})
    name.push_back(static_cast<char>(b));
  const std::vector<HallPlace> table = BuildHallTable({{"r", 1, Line(name, 321), 1}});
  ASSERT_EQ(table.size(), 1u);
  HighScoreTable loaded{};
  const ScoreFileBytes file = EncodeScoreTable(AsScoreTable(table));
  DecodeScoreTable(file, loaded);
  EXPECT_EQ(loaded[1], Line(name, 321));
  EXPECT_EQ(SplitLine(loaded[1]).name, name);
  EXPECT_EQ(SplitLine(loaded[1]).score, 321);
  EXPECT_EQ(loaded[2], std::string(kLineLength, '\0')) << "an empty row as in a new file";
}

TEST(HallPages, NamesAreOnlyData) {
  EXPECT_EQ(HtmlText("<b>&\"'"), "&lt;b&gt;&amp;&quot;&#39;");
  EXPECT_EQ(HtmlText(std::string(1, '\0')), "&#xFFFD;");
  EXPECT_EQ(HtmlText("\x9b"), "ø");
  EXPECT_EQ(JsonString("a\"\\\n\x01"), "\"a\\\"\\\\\\u000a\\u0001\"");
  FrontPage front;
  front.allTime = BuildHallTable({{"r", 1, Line("<script>", 5), 1}});
  const std::string page = TablePage(front);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
  EXPECT_TRUE(IsRunId(RunId(std::vector<std::uint8_t>{1, 2, 3})));
  EXPECT_FALSE(IsRunId("../../etc/passwd"));
}

// A play's digest for the store: 64 hexadecimal digits.
std::string Play(char digit) { return std::string(64, digit); }

TEST(SqliteStore, KeepsEachPlayOnceAndItsResultsAsBytes) {
  test::TempFolder folder;
  const std::string url = "sqlite:" + (folder.Path() / "hall.db").string();
  std::string name;
  for (int b = 0; b < 12; ++b) name.push_back(static_cast<char>(b * 23));
  {
    auto store = OpenStore(url);
    const AddedRun one =
        store->AddRun("one", {1, 2, 3}, {{1, Line(name, 40), Play('a')}, {2, Line("Lavt", 4), Play('b')}});
    EXPECT_TRUE(one.stored);
    ASSERT_EQ(one.holders.size(), 2u);
    EXPECT_EQ(one.holders[1].runId, "one");
    EXPECT_EQ(one.holders[1].round, 2);
    EXPECT_FALSE(store->AddRun("one", {9}, {{1, Line("Igen", 400), Play('c')}}).stored) << "the same run counts once";
    const AddedRun copy = store->AddRun("copy", {5}, {{1, Line("Tyven Ta", 40), Play('a')}});
    EXPECT_FALSE(copy.stored) << "another name, the same play";
    EXPECT_EQ(copy.holders.at(0).runId, "one");
    const AddedRun two = store->AddRun("two", {4}, {{1, Line("To", 40), Play('d')}, {2, Line("Lavt", 4), Play('b')}});
    EXPECT_TRUE(two.stored) << "one play of it is new";
    EXPECT_EQ(two.holders.at(0).runId, "two");
    EXPECT_EQ(two.holders.at(1).runId, "one") << "the other is held by the first run";
  }
  auto store = OpenStore(url);  // opened again: the migrations are not run twice
  const std::vector<HallResult> best = store->Best(10);
  ASSERT_EQ(best.size(), 3u) << "each play once";
  EXPECT_EQ(best[0].line, Line(name, 40));
  EXPECT_EQ(best[1].runId, "two");
  EXPECT_FALSE(store->HasRun("copy"));
  EXPECT_EQ(*store->Recording("one"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(store->Hide("one"));
  EXPECT_FALSE(store->Hide("none"));
  EXPECT_EQ(store->Best(10).size(), 1u);
  EXPECT_FALSE(store->Recording("one"));
  EXPECT_TRUE(store->Recording("one", true)) << "hidden, still kept";
  EXPECT_FALSE(store->AddRun("again", {6}, {{1, Line("Igen", 40), Play('a')}}).stored)
      << "a hidden play stays hidden: no copy brings it back";
  EXPECT_EQ(store->Best(10).size(), 1u);

  // Recordings of runs that never held a place go; kept ones stay.
  EXPECT_TRUE(store->AddRun("three", {7, 7}, {{1, Line("Tre", 3), Play('e')}}).stored);
  store->Keep({"two"});
  store->DropUnkept(std::chrono::hours(1), 0);
  EXPECT_TRUE(store->Recording("two"));
  EXPECT_FALSE(store->Recording("three")) << "beyond the bound";
  EXPECT_FALSE(store->AddRun("three-again", {7}, {{1, Line("Tre", 3), Play('e')}}).stored) << "its play is still known";
}

TEST(SqliteStore, RunsStoredBeforePlaysWereKnownGetThemAndCopiesAreHidden) {
  test::TempFolder folder;
  const std::string path = (folder.Path() / "hall.db").string();
  {
    // A database of the first schema, with one play stored twice.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string first = Line("Fanget", 91), copy = Line("Tyven Ta", 91);
    const std::string sql =
        "CREATE TABLE hall_schema (version INTEGER NOT NULL); INSERT INTO hall_schema VALUES (1);"
        "CREATE TABLE runs (id TEXT PRIMARY KEY, recording BLOB NOT NULL, received TEXT NOT NULL DEFAULT "
        "(strftime('%Y-%m-%dT%H:%M:%fZ', 'now')), hidden INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE results (seq INTEGER PRIMARY KEY AUTOINCREMENT, run_id TEXT NOT NULL REFERENCES runs (id),"
        " round INTEGER NOT NULL, line BLOB NOT NULL, score INTEGER NOT NULL, hidden INTEGER NOT NULL DEFAULT 0,"
        " UNIQUE (run_id, round));"
        "CREATE INDEX results_best ON results (score DESC, seq) WHERE hidden = 0;"
        "INSERT INTO runs (id, recording) VALUES ('old', x'0102'), ('copy', x'0304'), ('none', x'05');"
        "INSERT INTO results (run_id, round, line, score) VALUES ('old', 1, '" +
        first + "', 91), ('copy', 1, '" + copy + "', 91);";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
  auto store = OpenStore("sqlite:" + path);
  EXPECT_EQ(store->Best(10).size(), 2u) << "the old results are there";
  EXPECT_EQ(*store->Recording("none"), (std::vector<std::uint8_t>{5}));
  store->DropUnkept(std::chrono::hours(1), 0);
  EXPECT_TRUE(store->Recording("old")) << "a run stored before with a result is kept";
  EXPECT_FALSE(store->Recording("none")) << "one without is not";
  EXPECT_EQ(store->RunsWithoutPlays(10), (std::vector<std::string>{"old", "copy"})) << "earliest first";
  store->SetPlays("old", {{1, Play('f')}});
  store->SetPlays("copy", {{1, Play('f')}});
  EXPECT_TRUE(store->RunsWithoutPlays(10).empty());
  const std::vector<HallResult> best = store->Best(10);
  ASSERT_EQ(best.size(), 1u) << "the copy is hidden";
  EXPECT_EQ(best[0].runId, "old");
  EXPECT_FALSE(store->AddRun("new", {9}, {{1, Line("Igen", 91), Play('f')}}).stored);
}

TEST(RateLimit, AnAddressHasItsBurstThenItsRate) {
  using std::chrono::milliseconds;
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  struct Step {
    const char* address;
    int at;  // milliseconds after t0
    bool taken;
  };
  const struct {
    const char* what;
    double perSecond, burst;
    std::vector<Step> steps;
  } cases[] = {
      {"a burst of three, then one a second",
       1,
       3,
       {{"a", 0, true},
        {"a", 0, true},
        {"a", 0, true},
        {"a", 0, false},
        {"a", 500, false},
        {"a", 1000, true},
        {"a", 1000, false},
        {"a", 1999, false},
        {"a", 2500, true}}},
      {"each address has its own bucket", 1, 1, {{"a", 0, true}, {"a", 0, false}, {"b", 0, true}, {"b", 10, false}}},
      {"a bucket fills up to its burst, not beyond",
       1,
       2,
       {{"a", 0, true}, {"a", 60000, true}, {"a", 60000, true}, {"a", 60000, false}}},
      {"forgotten after a while, as full as it would be",
       2,
       2,
       {{"a", 0, true},
        {"a", 0, true},
        {"a", 0, false},
        {"b", 120000, true},
        {"a", 120000, true},
        {"a", 120000, true},
        {"a", 120000, false}}},
      {"no limit", 0, 1, {{"a", 0, true}, {"a", 0, true}, {"a", 0, true}}},
  };
  for (const auto& c : cases) {
    RateLimit limit(c.perSecond, c.burst);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      EXPECT_EQ(limit.Take(step.address, t0 + milliseconds(step.at)), step.taken) << c.what << ", step " << i + 1;
    }
  }
}

TEST(SiteFiles, OnlyFilesInTheSiteFolder) {
  const struct {
    const char* url;
    const char* path;  // nullptr: names nothing
  } paths[] = {
      {"/", ""},
      {"/index.html", "index.html"},
      {"/./a//b/", "a/b"},
      {"/%41%62", "Ab"},
      {"/a/../b", nullptr},
      {"/%2e%2e/hall.db", nullptr},
      {"/..%2fhall.db", nullptr},
      {"/a%00.html", nullptr},
      {"/a%2", nullptr},
      {"/a%zz", nullptr},
  };
  for (const auto& p : paths) {
    const std::optional<std::string> path = SitePath(p.url);
    if (p.path)
      EXPECT_EQ(path.value_or("(none)"), p.path) << p.url;
    else
      EXPECT_FALSE(path) << p.url;
  }

  test::TempFolder root;
  const fs::path site = root.Path() / "site";
  fs::create_directories(site / "game");
  std::ofstream(site / "index.html") << "page";
  std::ofstream(site / "game" / "vostek.wasm") << "wasm";
  std::ofstream(root.Path() / "secret.txt") << "secret";
  fs::create_symlink(root.Path() / "secret.txt", site / "out.txt");
  fs::create_symlink("../secret.txt", site / "up.txt");
  fs::create_symlink("game/vostek.wasm", site / "in.wasm");
  const SiteFiles files(site);
  ASSERT_TRUE(files.Valid());
  const struct {
    const char* url;
    const char* type;  // nullptr: not served
  } served[] = {
      {"/", "text/html; charset=utf-8"},
      {"/game/vostek.wasm", "application/wasm"},
      {"/in.wasm", "application/wasm"},
      {"/out.txt", nullptr},
      {"/up.txt", nullptr},
      {"/game/../../secret.txt", nullptr},
      {"/game", nullptr},
      {"/missing.js", nullptr},
  };
  for (const auto& f : served) {
    const std::optional<HttpResponse> r = files.Open(f.url);
    if (!f.type) {
      EXPECT_FALSE(r) << f.url;
      continue;
    }
    ASSERT_TRUE(r) << f.url;
    EXPECT_EQ(r->type, f.type) << f.url;
    EXPECT_TRUE(r->file.Valid()) << f.url;
    EXPECT_EQ(r->fileSize, 4u) << f.url;
  }
  EXPECT_FALSE(SiteFiles(root.Path() / "secret.txt").Valid()) << "a file is no site";
}

TEST(FairTurns, AddressesTakeTurnsAndTheQueueIsBounded) {
  const struct {
    const char* what;
    std::size_t capacity, perAddress;
    std::string pushes;  // address letters, one job each; '.' pops one
    std::string taken;   // '+' or '-' for each push
    std::string popped;  // the addresses of the jobs popped, in order
  } cases[] = {
      {"round robin, not arrival order", 10, 10, "aaabc.....", "+++++", "abcaa"},
      {"a newcomer waits only for one turn of each", 10, 10, "aaaa.b...", "+++++", "aabaa"},
      {"a line that empties leaves the ring", 10, 10, "ab..a.", "+++", "aba"},
      {"bounded per address", 10, 2, "aaab...", "++-+", "aba"},
      {"bounded in all", 3, 3, "aabc.c...", "+++-+", "abac"},
  };
  for (const auto& c : cases) {
    FairTurns<std::string> turns(c.capacity, c.perAddress);
    std::string taken, popped;
    int serial = 0;
    for (const char step : c.pushes) {
      if (step == '.') {
        const std::optional<std::string> job = turns.Pop();
        popped += job ? job->substr(0, 1) : "?";
        continue;
      }
      const std::string job = std::string(1, step) + std::to_string(serial++);
      taken += turns.Push(std::string(1, step), job) ? '+' : '-';
    }
    while (const auto job = turns.Pop()) popped += job->substr(0, 1);
    EXPECT_EQ(taken, c.taken) << c.what;
    EXPECT_EQ(popped, c.popped) << c.what;
    EXPECT_EQ(turns.Size(), 0u) << c.what;
  }
  // Within one address, the jobs keep their order.
  FairTurns<int> turns(10, 10);
  for (int i = 0; i < 4; ++i) turns.Push("a", i);
  std::vector<int> order;
  while (const auto job = turns.Pop()) order.push_back(*job);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(WorkQueue, RunsEveryJobOnItsThreads) {
  std::mutex mutex;
  std::condition_variable changed;
  int done = 0;
  std::vector<std::thread::id> where;
  {
    WorkQueue queue(3, 64, 64);
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(queue.Push(std::string(1, static_cast<char>('a' + i % 5)), [&] {
        const std::lock_guard lock(mutex);
        ++done;
        where.push_back(std::this_thread::get_id());
        changed.notify_all();
      }));
    }
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return done == 40; });
  }
  for (const std::thread::id id : where) EXPECT_NE(id, std::this_thread::get_id());
}

}  // namespace
}  // namespace vostek::hall
