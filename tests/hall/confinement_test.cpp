// The confinement of a replay: what a child in a worker's jail can no longer
// reach (the hall's files and the system's, sockets, processes, another
// process's shared memory, signals to others however asked for, the data files,
// more room than its tmpfs, executable memory), the limits that stop it, what
// one child leaves for the next (nothing), and a replay there giving what the
// replay in this process gives, costly runs refused. Each both ways: with
// namespaces, and (for root) without them as a container may have it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hall/confined_replay.h"
#include "hall/replay_jail.h"
#include "program/recorded_run.h"
#include "tests/support/files.h"

namespace vostek::hall {
namespace {

namespace fs = std::filesystem;
const fs::path kDataDir = VOSTEK_GAME_DATA_DIR;
const fs::path kReplays = VOSTEK_REPLAYS_DIR;

// Both ways of confinement: namespaces, and (for root, where namespaces are
// refused) a folder on disk and the user nobody.
std::vector<ReplayLimits> Ways() {
  std::vector<ReplayLimits> ways(1);
  if (::geteuid() == 0) ways.push_back(ReplayLimits{.userNamespace = false});
  return ways;
}

std::string WayName(const ReplayLimits& way) { return way.userNamespace ? "" : " (without namespaces)"; }

// Forks a worker that enters a jail of its own (with one small data file) and
// runs each probe in a confined child of its own there, one after the other;
// each probe's answer (a byte) comes back, or -SIGXCPU when the child was
// stopped at its processor-time limit, or -signal when another signal stopped it.
std::vector<int> InConfinedChildren(const std::vector<std::function<char()>>& probes, ReplayLimits limits = {}) {
  test::TempFolder scratch;
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::string why;
    const auto jail = ReplayJail::Enter(scratch.Path(), {{"VUTS2.PIC", {1, 2, 3}}}, limits, why);
    for (const auto& probe : probes) {
      int result = -1000;
      if (jail) {
        const ChildEnd end = jail->Run([&probe](int answer) {
          const char a = probe();
          if (::write(answer, &a, 1) != 1) ::_exit(3);
          ::_exit(0);
        });
        if (end.answer.size() == 1) {
          result = static_cast<unsigned char>(end.answer[0]);
        } else if (WIFSIGNALED(end.status)) {
          const bool cpu = WTERMSIG(end.status) == SIGXCPU || end.cpuSeconds >= limits.cpuSeconds;
          result = cpu ? -SIGXCPU : -WTERMSIG(end.status);
        }
      }
      if (::write(ends[1], &result, sizeof result) != sizeof result) ::_exit(3);
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  std::vector<int> answers;
  int answer = 0;
  while (::read(ends[0], &answer, sizeof answer) == sizeof answer) answers.push_back(answer);
  ::close(ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  answers.resize(probes.size(), -1000);
  return answers;
}

int InConfinedChild(const std::function<char()>& probe, ReplayLimits limits = {}) {
  return InConfinedChildren({probe}, limits).at(0);
}

char Yes(bool b) { return b ? 'y' : 'n'; }

// Writes files of half a MiB into /tmp until a write fails; the bytes written in all.
long FillTmp(int& error) {
  ::signal(SIGXFSZ, SIG_IGN);
  static char block[1 << 16];
  long total = 0;
  for (int file = 0; file < 64; ++file) {
    const int fd = ::open(("/tmp/fill" + std::to_string(file)).c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) {
      error = errno;
      return total;
    }
    for (int i = 0; i < 8; ++i) {
      const ssize_t n = ::write(fd, block, sizeof block);
      if (n <= 0) {
        error = n < 0 ? errno : ENOSPC;
        return total;
      }
      total += n;
    }
    ::close(fd);
  }
  error = 0;
  return total;
}

TEST(Confinement, TheChildReachesNothingOutsideItsFolder) {
  // Another process's shared memory, open to all, as a stranger would look for it.
  const int key = 0x56540000 | (::getpid() & 0xffff);
  const int segment = ::shmget(key, 4096, IPC_CREAT | 0666);
  ASSERT_GE(segment, 0) << std::strerror(errno);
  // A process of the test's to be signalled through the child's own answer pipe.
  const pid_t victim = ::fork();
  if (victim == 0) {
    ::pause();
    ::_exit(0);
  }
  const struct {
    const char* what;
    std::function<char()> probe;
    bool namespacesOnly = false;
  } probes[] = {
      {"the hall's files are not there",
       [] { return Yes(::open(VOSTEK_GAME_DATA_DIR "/VUTTRO1.PIC", O_RDONLY) < 0 && errno == ENOENT); }},
      {"nor the system's", [] { return Yes(::open("/etc/passwd", O_RDONLY) < 0); }},
      {"the data files are there to read", [] { return Yes(::open("/data/VUTS2.PIC", O_RDONLY) >= 0); }},
      {"but not to change",
       [] { return Yes(::open("/data/VUTS2.PIC", O_WRONLY) < 0 && ::unlink("/data/VUTS2.PIC") < 0); }},
      {"nor anything beside them", [] { return Yes(::mkdir("/more", 0700) < 0 && ::rmdir("/tmp") < 0); }},
      {"no sockets", [] { return Yes(::socket(AF_INET, SOCK_STREAM, 0) < 0 && errno == EPERM); }},
      {"no processes", [] { return Yes(::fork() < 0 && errno == EPERM); }},
      {"no signals to others", [] { return Yes(::kill(::getppid(), SIGTERM) < 0 && errno == EPERM); }},
      {"nor to all", [] { return Yes(::kill(-1, SIGKILL) < 0 && errno == EPERM); }},
      {"no way back out", [] { return Yes(::chroot("/") < 0); }},
      {"no other process's shared memory",
       [&] {
         const void* attached = ::shmat(segment, nullptr, 0);
         return Yes(::shmget(key, 0, 0) < 0 && attached == reinterpret_cast<const void*>(MAP_FAILED) &&
                    ::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600) < 0);
       }},
      {"no signal through an owner, a signal or O_ASYNC on its own pipe",
       [&] {
         const f_owner_ex owner{F_OWNER_PID, victim};
         int on = 1;
         const bool refused = ::fcntl(3, F_SETOWN, victim) < 0 && ::fcntl(3, F_SETOWN_EX, &owner) < 0 &&
                              ::fcntl(3, F_SETSIG, SIGKILL) < 0 && ::fcntl(3, F_SETFL, O_ASYNC) < 0 &&
                              ::ioctl(3, FIOASYNC, &on) < 0 && ::ioctl(3, FIOSETOWN, &victim) < 0;
         return Yes(refused && ::fcntl(3, F_SETFL, O_NONBLOCK) == 0 && ::fcntl(3, F_SETFL, 0) == 0);
       }},
      {"no executable memory",
       [] {
         return Yes(::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) == MAP_FAILED &&
                    ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED);
       }},
      {"files stay small",
       [] {
         ::signal(SIGXFSZ, SIG_IGN);
         const int fd = ::open("/tmp/big", O_WRONLY | O_CREAT, 0600);
         static char block[1 << 16];
         ssize_t n = fd < 0 ? 0 : 1;
         for (int i = 0; i < 64 && n > 0; ++i) n = ::write(fd, block, sizeof block);
         return Yes(fd >= 0 && n < 0 && errno == EFBIG);
       }},
      {"and all of them fit a tmpfs of a few MiB",
       [] {
         int error = 0;
         const long total = FillTmp(error);
         return Yes(error == ENOSPC && total <= static_cast<long>(kJailBytes) && total >= (2 << 20));
       },
       true},
      {"it is process 1 of its own PID namespace", [] { return Yes(::getpid() == 1); }, true},
  };
  for (const ReplayLimits& way : Ways()) {
    std::vector<std::function<char()>> run;
    std::vector<const char*> names;
    for (const auto& p : probes) {
      if (p.namespacesOnly && !way.userNamespace) continue;
      run.push_back(p.probe);
      names.push_back(p.what);
    }
    const std::vector<int> answers = InConfinedChildren(run, way);
    for (std::size_t i = 0; i < run.size(); ++i) EXPECT_EQ(answers[i], 'y') << names[i] << WayName(way);
    int status = 0;
    EXPECT_EQ(::waitpid(victim, &status, WNOHANG), 0) << "the test's process lives on" << WayName(way);
  }
  ::kill(victim, SIGKILL);
  ::waitpid(victim, nullptr, 0);
  ::shmctl(segment, IPC_RMID, nullptr);
}

TEST(Confinement, WhatAChildLeavesIsGoneForTheNext) {
  for (const ReplayLimits& way : Ways()) {
    const std::vector<int> answers = InConfinedChildren(
        {[] {
           int error = 0;
           FillTmp(error);
           return Yes(::mkdir("/tmp/a", 0700) == 0 || error == ENOSPC);
         },
         [] { return Yes(::rmdir("/tmp/a") < 0 && ::open("/tmp/fill0", O_RDONLY) < 0 && errno == ENOENT); }},
        way);
    EXPECT_EQ(answers, (std::vector<int>{'y', 'y'})) << WayName(way);
  }
}

TEST(Confinement, ProcessorTimeIsLimited) {
  for (ReplayLimits limits : Ways()) {
    limits.cpuSeconds = 1;
    EXPECT_EQ(InConfinedChild(
                  [] {
                    std::atomic<unsigned long> spins{0};
                    for (;;) spins.fetch_add(1, std::memory_order_relaxed);
                    return 'n';
                  },
                  limits),
              -SIGXCPU)
        << WayName(limits);
  }
}

TEST(ConfinedReplay, GivesWhatTheReplayInThisProcessGives) {
  std::string error;
  const DataFiles data = ReadDataFiles(kDataDir, error);
  ASSERT_EQ(error, "");
  test::TempFolder scratch;
  for (const char* name : {"bonus", "catch"}) {
    const std::vector<std::uint8_t> bytes = test::ReadBytes(kReplays / (std::string(name) + ".vrec"));
    const ReplayOutcome here = ReplayRecording(
        bytes, [] { return kDataDir; }, nullptr, {}, 1);
    ASSERT_EQ(here.refusal, "");
    for (const ReplayLimits& way : Ways()) {
      const ConfinedReplay there = ReplayConfined(bytes, data, scratch.Path(), way, 1);
      ASSERT_EQ(there.kind, ConfinedReplay::Kind::Replayed) << there.message << WayName(way);
      ASSERT_EQ(there.rounds.size(), here.rounds.size());
      // The round's last frame, as the game drew it, comes through whole.
      const FrameView frame = here.picture.View();
      ASSERT_EQ(there.picture.pixels.size(), 320u * 200u);
      EXPECT_TRUE(std::equal(there.picture.pixels.begin(), there.picture.pixels.end(), frame.pixels));
      EXPECT_TRUE(std::equal(there.picture.palette.begin(), there.picture.palette.end(), frame.palette));
      for (std::size_t i = 0; i < here.rounds.size(); ++i) {
        const ReplayedRound& h = here.rounds[i];
        const ConfinedRound& t = there.rounds[i];
        EXPECT_EQ(std::vector({t.hits, t.shots, t.remainingSeconds, t.ticks, t.bonus, t.caught ? 1 : 0}),
                  std::vector({h.hits, h.shots, h.remainingSeconds, h.ticks, h.bonus, h.caught ? 1 : 0}));
        EXPECT_EQ(there.rounds[i].score, here.rounds[i].score);
        EXPECT_EQ(there.rounds[i].tableLine, here.rounds[i].tableLine);
        EXPECT_EQ(there.rounds[i].play, here.rounds[i].play);
        EXPECT_EQ(there.rounds[i].play.size(), 64u);
        EXPECT_EQ(there.rounds[i].tableLine.size(), 43u) << name << ": its name was entered";
      }
    }
  }
  EXPECT_TRUE(fs::is_empty(scratch.Path())) << "the replays' folders are removed";

  std::vector<std::uint8_t> changed = test::ReadBytes(kReplays / "catch.vrec");
  changed[changed.size() / 2] ^= 1;
  // The stored round with 300000 polls more at no elapsed time: a costly run.
  Recording costly = *DecodeRecording(test::ReadBytes(kReplays / "catch.vrec")).recording;
  CallLogReader first(costly.calls);
  first.Skip();
  RecordBytes polls;
  for (int i = 0; i < 300000; ++i) polls.insert(polls.end(), {1, 0, 3});  // the clock unmoved, no event
  costly.calls.insert(costly.calls.begin() + static_cast<std::ptrdiff_t>(first.Position()), polls.begin(), polls.end());
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;
  } refused[] = {
      {"a changed byte", changed, "checksum"},
      {"nothing", {}, "not a Vostek recording"},
      {"garbage", std::vector<std::uint8_t>(5000, 0xa5), "not a Vostek recording"},
      {"a costly run", EncodeRecording(costly), "the recording asks for answers faster than a game does"},
  };
  for (const auto& r : refused) {
    const ConfinedReplay replay = ReplayConfined(r.bytes, data, scratch.Path(), {});
    EXPECT_EQ(replay.kind, ConfinedReplay::Kind::Refused) << r.what;
    EXPECT_NE(replay.message.find(r.message), std::string::npos) << r.what << ": " << replay.message;
  }
}

// The hall takes only what a child can have said: an answer that holds a
// count out of the game's range, a picture of another size or a colour beyond
// six bits is damaged (and the worker that gave it replaced).
TEST(ConfinedReplay, AnAnswerOutOfItsRangesIsDamaged) {
  ConfinedReplay good;
  good.kind = ConfinedReplay::Kind::Replayed;
  good.rounds.push_back({91, 13, 13, true, 12, 3000, 0, std::string(43, 'x'), std::string(64, 'a')});
  good.picture.pixels.assign(320 * 200, 7);
  good.picture.palette[9] = {63, 0, 63};
  bool whole = false;
  const ConfinedReplay back = DecodeAnswer(EncodeAnswer(good), &whole);
  ASSERT_TRUE(whole);
  EXPECT_EQ(back.rounds.at(0).ticks, 3000);
  EXPECT_TRUE(back.rounds.at(0).caught);
  EXPECT_EQ(back.picture.pixels, good.picture.pixels);
  EXPECT_EQ(back.picture.palette[9], (Rgb6{63, 0, 63}));
  const struct {
    const char* what;
    std::function<void(ConfinedReplay&)> change;
  } damaged[] = {
      {"more hits than a game counts", [](ConfinedReplay& r) { r.rounds[0].hits = 40000; }},
      {"shots below nothing", [](ConfinedReplay& r) { r.rounds[0].shots = -1; }},
      {"seconds below the time up", [](ConfinedReplay& r) { r.rounds[0].remainingSeconds = -2; }},
      {"a round of days", [](ConfinedReplay& r) { r.rounds[0].ticks = 1 << 25; }},
      {"a picture a row short", [](ConfinedReplay& r) { r.picture.pixels.resize(320 * 199); }},
  };
  for (const auto& d : damaged) {
    ConfinedReplay r = good;
    d.change(r);
    const ConfinedReplay decoded = DecodeAnswer(EncodeAnswer(r), &whole);
    EXPECT_FALSE(whole) << d.what;
    EXPECT_EQ(decoded.kind, ConfinedReplay::Kind::Failed) << d.what;
  }
  // A colour of seven bits, and a caught flag of 2, written into the bytes.
  std::string bytes = EncodeAnswer(good);
  bytes[bytes.size() - 3 * 256 + 3 * 9] = 64;
  EXPECT_EQ(DecodeAnswer(bytes, &whole).kind, ConfinedReplay::Kind::Failed);
  bytes = EncodeAnswer(good);
  const std::size_t caughtAt = 1 + 4 + 4 + 3 * 4;  // kind, message, count, score, hits, shots
  ASSERT_EQ(bytes[caughtAt], 1);
  bytes[caughtAt] = 2;
  EXPECT_EQ(DecodeAnswer(bytes, &whole).kind, ConfinedReplay::Kind::Failed);
}

}  // namespace
}  // namespace vostek::hall
