// The hall's replay workers: many threads replaying at once through a few
// workers, and a worker that dies, never answers, answers garbage or half an
// answer: the run it held is answered Failed (never Replayed), the worker is
// replaced, and the next run is replayed by its replacement.

#include "hall/replay_workers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"

namespace vostek::hall {
namespace {

namespace fs = std::filesystem;
const fs::path kDataDir = VOSTEK_GAME_DATA_DIR;
const fs::path kReplays = VOSTEK_REPLAYS_DIR;

TEST(ReplayWorkers, ReplayForManyThreadsAtOnce) {
  std::string error;
  test::TempFolder scratch;
  const auto workers = ReplayWorkers::Start({VOSTEK_REPLAY_WORKER, kDataDir, scratch.Path(), {}, 1 << 18, 4}, error);
  ASSERT_TRUE(workers) << error;
  const std::vector<std::uint8_t> good = test::ReadBytes(kReplays / "catch.vrec");
  std::vector<std::thread> threads;
  // Sized before any thread starts, so the vector never reallocates and each thread writes its own
  // element without a lock.
  std::vector<ConfinedReplay> answers(16);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    // The index is captured by value because the loop goes on changing it. Indexes 3, 7, 11 and 15
    // send 100 bytes that are no recording; the other twelve send the good run, so refusals and
    // replays are mixed.
    threads.emplace_back(
        [&, i] { answers[i] = workers->Replay(i % 4 == 3 ? std::vector<std::uint8_t>(100, 7) : good); });
  }
  // The answers may be read only once their writers have ended, and a thread still joinable when
  // destroyed would terminate the program.
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i].kind, i % 4 == 3 ? ConfinedReplay::Kind::Refused : ConfinedReplay::Kind::Replayed)
        << answers[i].message;
    // A refused run has no round to look at. For the others, at() throws on an empty list, which
    // fails the test instead of reading out of bounds.
    if (i % 4 != 3) {
      EXPECT_EQ(answers[i].rounds.at(0).tableLine.substr(0, 6), "Fanget");
      EXPECT_EQ(answers[i].rounds.at(0).play.size(), 64u);
    }
  }
}

TEST(ReplayWorkers, ALostWorkerIsReplacedAndTheRunItHeldFails) {
  const std::vector<std::uint8_t> good = test::ReadBytes(kReplays / "catch.vrec");
  // Half an answer must be reported just as no answer is, so "half" expects the same message as
  // "dies".
  const struct {
    const char* fault;
    const char* message;
  } faults[] = {
      {"dies", "the replay's worker ended without an answer"},
      {"silent", "the replay's worker did not answer in time"},
      {"garbage", "the replay's worker answered garbage"},
      {"half", "the replay's worker ended without an answer"},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.fault);
    // A new folder for each fault gives it a "once" path that no earlier fault has used. The
    // variables are set before Start so that the worker processes can inherit them.
    test::TempFolder scratch;
    ::setenv("VOSTEK_FAKE_FAULT", f.fault, 1);
    ::setenv("VOSTEK_FAKE_ONCE", (scratch.Path() / "once").c_str(), 1);
    ReplayLimits limits;
    limits.wallSeconds = 1;  // the silent worker is given up 2 s after that
    std::string error;
    const auto workers =
        ReplayWorkers::Start({VOSTEK_FAKE_WORKER, kDataDir, scratch.Path(), limits, 1 << 18, 1}, error);
    ASSERT_TRUE(workers) << error;
    // Taken before the fault strikes, to compare with the process ids afterwards.
    const std::vector<pid_t> before = workers->Pids();
    const ConfinedReplay lost = workers->Replay(good);
    EXPECT_EQ(lost.kind, ConfinedReplay::Kind::Failed);
    EXPECT_NE(lost.message.find(f.message), std::string::npos) << lost.message;
    EXPECT_TRUE(lost.rounds.empty());
    // Checked straight after the failed replay: the new worker must be in place by the time Replay
    // returns.
    EXPECT_NE(workers->Pids(), before) << "replaced";
    // The fault variables are still set here, so this also relies on the fault striking only once.
    const ConfinedReplay next = workers->Replay(good);
    EXPECT_EQ(next.kind, ConfinedReplay::Kind::Replayed) << next.message;
  }
  ::unsetenv("VOSTEK_FAKE_FAULT");
  ::unsetenv("VOSTEK_FAKE_ONCE");
}

TEST(ReplayWorkers, AWorkerThatCannotBeFoundDoesNotStart) {
  test::TempFolder scratch;
  std::string error;
  EXPECT_FALSE(ReplayWorkers::Start({scratch.Path() / "none", kDataDir, scratch.Path(), {}, 1 << 18, 1}, error));
  EXPECT_NE(error.find("cannot start the replay worker"), std::string::npos) << error;
  // Here the worker program exists but the data folder is an empty one, so Start must fail for
  // another reason, and say so in the same error string.
  EXPECT_FALSE(ReplayWorkers::Start({VOSTEK_REPLAY_WORKER, scratch.Path(), scratch.Path(), {}, 1 << 18, 1}, error));
  EXPECT_NE(error.find("is missing"), std::string::npos) << error;
}

}  // namespace
}  // namespace vostek::hall
