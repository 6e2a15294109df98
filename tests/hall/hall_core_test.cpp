// The hall's own rules: its table by the game's ordering, names kept as bytes and
// shown escaped, the SQLite store, and the confinement of a replay (what the
// child can no longer reach, and the limits that stop it).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hall/confined_replay.h"
#include "hall/hall_pages.h"
#include "hall/hall_store.h"
#include "hall/hall_table.h"
#include "hall/replay_turns.h"
#include "hall/replay_zygote.h"
#include "program/recorded_run.h"
#include "results/results_screen.h"
#include "tests/support/files.h"

namespace vostek::hall {
namespace {

namespace fs = std::filesystem;
const fs::path kDataDir = VOSTEK_GAME_DATA_DIR;
const fs::path kReplays = VOSTEK_REPLAYS_DIR;

std::vector<std::uint8_t> Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

// Forks; the child confines itself in a fresh folder and runs `probe`, whose
// answer (a byte) comes back.
int InConfinedChild(char (*probe)(), ReplayLimits limits = {}) {
  test::TempFolder jail;
  std::filesystem::create_directory(jail.Path() / "tmp");
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::string why;
    char answer = 'F';
    if (Confine(jail.Path(), limits, why)) answer = probe();
    if (::write(ends[1], &answer, 1) != 1) ::_exit(3);
    ::_exit(0);
  }
  ::close(ends[1]);
  char answer = 0;
  const ssize_t got = ::read(ends[0], &answer, 1);
  ::close(ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (got != 1) return WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
  return answer;
}

// Both ways of confinement: a user namespace, and (for root, where namespaces
// are refused) chroot and the user nobody.
std::vector<ReplayLimits> Ways() {
  std::vector<ReplayLimits> ways(1);
  if (::geteuid() == 0) ways.push_back(ReplayLimits{.userNamespace = false});
  return ways;
}

TEST(Confinement, TheChildReachesNothingOutsideItsFolder) {
  const struct {
    const char* what;
    char (*probe)();
  } probes[] = {
      {"the hall's files are not there",
       [] { return ::open(VOSTEK_GAME_DATA_DIR "/VUTS2.PIC", O_RDONLY) < 0 && errno == ENOENT ? 'y' : 'n'; }},
      {"nor the system's", [] { return ::open("/etc/passwd", O_RDONLY) < 0 ? 'y' : 'n'; }},
      {"no sockets", [] { return ::socket(AF_INET, SOCK_STREAM, 0) < 0 && errno == EPERM ? 'y' : 'n'; }},
      {"no processes", [] { return ::fork() < 0 && errno == EPERM ? 'y' : 'n'; }},
      {"no signals to others", [] { return ::kill(::getppid(), SIGTERM) < 0 && errno == EPERM ? 'y' : 'n'; }},
      {"no way back out", [] { return ::chroot("/") < 0 ? 'y' : 'n'; }},
      {"files stay small",
       [] {
         ::signal(SIGXFSZ, SIG_IGN);
         const int fd = ::open("/tmp/big", O_WRONLY | O_CREAT, 0600);
         static char block[1 << 16];
         ssize_t n = fd < 0 ? 0 : 1;
         for (int i = 0; i < 64 && n > 0; ++i) n = ::write(fd, block, sizeof block);
         return fd >= 0 && n < 0 && errno == EFBIG ? 'y' : 'n';
       }},
  };
  for (const ReplayLimits& way : Ways()) {
    for (const auto& p : probes)
      EXPECT_EQ(InConfinedChild(p.probe, way), 'y') << p.what << (way.userNamespace ? "" : " (as nobody)");
  }
}

TEST(Confinement, ProcessorTimeIsLimited) {
  ReplayLimits limits;
  limits.cpuSeconds = 1;
  EXPECT_EQ(InConfinedChild(
                [] {
                  std::atomic<unsigned long> spins{0};
                  for (;;) spins.fetch_add(1, std::memory_order_relaxed);
                  return 'n';
                },
                limits),
            -SIGXCPU);
}

TEST(ConfinedReplay, GivesWhatTheReplayInThisProcessGives) {
  std::string error;
  const DataFiles data = ReadDataFiles(kDataDir, error);
  ASSERT_EQ(error, "");
  test::TempFolder scratch;
  for (const char* name : {"bonus", "catch"}) {
    const std::vector<std::uint8_t> bytes = Read(kReplays / (std::string(name) + ".vrec"));
    const ReplayOutcome here = ReplayRecording(bytes, [] { return kDataDir; });
    ASSERT_EQ(here.refusal, "");
    for (const ReplayLimits& way : Ways()) {
      const ConfinedReplay there = ReplayConfined(bytes, data, scratch.Path(), way);
      ASSERT_EQ(there.kind, ConfinedReplay::Kind::Replayed) << there.message;
      ASSERT_EQ(there.rounds.size(), here.rounds.size());
      for (std::size_t i = 0; i < here.rounds.size(); ++i) {
        EXPECT_EQ(there.rounds[i].score, here.rounds[i].score);
        EXPECT_EQ(there.rounds[i].tableLine, here.rounds[i].tableLine);
        EXPECT_EQ(there.rounds[i].play, here.rounds[i].play);
        EXPECT_EQ(there.rounds[i].play.size(), 64u);
        EXPECT_EQ(there.rounds[i].tableLine.size(), 43u) << name << ": its name was entered";
      }
    }
  }
  EXPECT_TRUE(fs::is_empty(scratch.Path())) << "the replays' folders are removed";

  std::vector<std::uint8_t> changed = Read(kReplays / "catch.vrec");
  changed[changed.size() / 2] ^= 1;
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } refused[] = {{"a changed byte", changed}, {"nothing", {}}, {"garbage", std::vector<std::uint8_t>(5000, 0xa5)}};
  for (const auto& r : refused) {
    const ConfinedReplay replay = ReplayConfined(r.bytes, data, scratch.Path(), {});
    EXPECT_EQ(replay.kind, ConfinedReplay::Kind::Refused) << r.what;
    EXPECT_NE(replay.message, "") << r.what;
  }
}

TEST(ReplayZygote, ReplaysForManyThreadsAtOnce) {
  std::string error;
  const DataFiles data = ReadDataFiles(kDataDir, error);
  test::TempFolder scratch;
  const auto zygote = ReplayZygote::Start(data, scratch.Path(), {}, 1 << 18, error);
  ASSERT_TRUE(zygote) << error;
  const std::vector<std::uint8_t> good = Read(kReplays / "catch.vrec");
  std::vector<std::thread> threads;
  std::vector<ConfinedReplay> answers(16);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    threads.emplace_back(
        [&, i] { answers[i] = zygote->Replay(i % 4 == 3 ? std::vector<std::uint8_t>(100, 7) : good); });
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i].kind, i % 4 == 3 ? ConfinedReplay::Kind::Refused : ConfinedReplay::Kind::Replayed)
        << answers[i].message;
    if (i % 4 != 3) {
      EXPECT_EQ(answers[i].rounds.at(0).tableLine.substr(0, 6), "Fanget");
    }
  }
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
