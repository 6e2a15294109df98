// The hall's own rules: its table by the game's ordering, names kept as bytes and
// shown escaped, the SQLite store, and the replays' turns. The confinement of a
// replay is tested in confinement_test.cpp, its workers in replay_workers_test.cpp.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hall/hall_pages.h"
#include "hall/hall_store.h"
#include "hall/hall_table.h"
#include "hall/replay_turns.h"
#include "results/results_screen.h"
#include "tests/support/files.h"

namespace vostek::hall {
namespace {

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
  const std::string page = TablePage(BuildHallTable({{"r", 1, Line("<script>", 5), 1}}), false);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
  EXPECT_TRUE(IsRunId(RunId(std::vector<std::uint8_t>{1, 2, 3})));
  EXPECT_FALSE(IsRunId("../../etc/passwd"));
}

TEST(SqliteStore, KeepsEachRunOnceAndItsResultsAsBytes) {
  test::TempFolder folder;
  const std::string url = "sqlite:" + (folder.Path() / "hall.db").string();
  std::string name;
  for (int b = 0; b < 12; ++b) name.push_back(static_cast<char>(b * 23));
  {
    auto store = OpenStore(url);
    EXPECT_TRUE(store->AddRun("one", {1, 2, 3}, {{1, Line(name, 40)}, {2, Line("Lavt", 4)}}));
    EXPECT_FALSE(store->AddRun("one", {9}, {{1, Line("Igen", 400)}})) << "the same run counts once";
    EXPECT_TRUE(store->AddRun("two", {4}, {{1, Line("To", 40)}}));
  }
  auto store = OpenStore(url);  // opened again: the migrations are not run twice
  const std::vector<HallResult> best = store->Best(10);
  ASSERT_EQ(best.size(), 3u);
  EXPECT_EQ(best[0].line, Line(name, 40));
  EXPECT_EQ(best[1].runId, "two");
  EXPECT_EQ(*store->Recording("one"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(store->Hide("one"));
  EXPECT_FALSE(store->Hide("none"));
  EXPECT_EQ(store->Best(10).size(), 1u);
  EXPECT_FALSE(store->Recording("one"));
}

// Two slots: those that wait are served in the order they came, each as a slot
// is given back, and no third holds one while two do.
TEST(ReplayTurns, ServesInTheOrderTheyCameAndNoMoreThanItsSlots) {
  constexpr int kCallers = 6;
  ReplayTurns turns(2);
  turns.Take();
  turns.Take();
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> released{-1};  // callers up to this one give their slot back
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&, i] {
      const ReplayTurns::Turn turn(turns);
      {
        const std::lock_guard lock(mutex);
        order.push_back(i);
      }
      while (released < i) std::this_thread::yield();
    });
    // The next comes only once this one waits.
    while (turns.Waiting() != static_cast<std::uint64_t>(i + 1)) std::this_thread::yield();
  }
  const auto served = [&] {
    const std::lock_guard lock(mutex);
    return order.size();
  };
  // Served in order or not at all: a caller that overtook would hold its slot
  // until released, and the one due would wait for ever.
  const auto awaitServed = [&](std::size_t n) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (served() < n && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(served(), n) << "served in order, no more than two at once";
  };
  turns.Give();
  awaitServed(1);
  turns.Give();
  awaitServed(2);
  for (int i = 0; i < kCallers - 2; ++i) {
    released = i;
    awaitServed(static_cast<std::size_t>(i) + 3);
    if (served() != static_cast<std::size_t>(i) + 3) break;
  }
  released = kCallers;
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(turns.Waiting(), 0u);
}

}  // namespace
}  // namespace vostek::hall
