// A whole game whose score file cannot be written: it loads, a round is played,
// the player answers N, and the save at the farewell ends the run with the report
// and exit code 255, leaving the file as it was: a read-only file, a full disk,
// a limit on the size of files.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "backends/scripted/scripted_host.h"
#include "flow/game_cycle.h"
#include "platform/fatal_error.h"
#include "tests/support/files.h"
#include "tests/support/ticks.h"
#include "tests/support/write_protection.h"

namespace vostek {
namespace {

using test::kSecond;

const std::filesystem::path kDataDir = VOSTEK_GAME_DATA_DIR;

// Plays without shooting: Enter whenever the game waits (title, a rat at the gun),
// and N at the play-again question. Gives the exit code.
int PlayUntilFarewell(ScriptedHost& host, Game& game) {
  std::int64_t nextKey = kSecond;
  host.SetAgent([&](std::int64_t now) {
    if (now < nextKey) return;
    const Display& d = game.GetDisplay();
    const bool question =
        d.Mode() == DisplayMode::TextMode && d.RowText(21).find("Vil du spille igen") != std::string::npos;
    if (question) {
      host.Press(now, HostKey::Character, U'n');
    } else {
      host.Press(now, HostKey::Enter);
    }
    nextKey = now + 2 * kSecond;
  });
  return game.Run();
}

TEST(SaveFailure, ReportAndExitCode255) {
  struct Case {
    const char* what;
    const char* message;
  };
  const Case cases[] = {{"read-only file", "Path/File access error"}, {"full disk", "Disk full"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder folder;
    test::CopyDataFiles(kDataDir, folder.Path());
    const std::filesystem::path file = folder.Path() / kScoreFileName;
    std::optional<test::WriteProtection> protection;
    if (std::string_view(c.what) == "full disk") {
      std::error_code ec;
      std::filesystem::create_symlink("/dev/full", file, ec);
      if (ec) GTEST_SKIP() << "no /dev/full";
    } else {
      test::WriteBytes(file, std::vector<std::uint8_t>(1720, 0));
      protection.emplace(file);
      if (!protection->Works()) GTEST_SKIP() << "no way to refuse writing here";
    }

    ScriptedHost host(CivilDate{1997, 12, 24}, 20, 0, 0);
    host.SetTimeLimit(20 * 60 * kSecond);
    Game game(host, folder.Path());
    EXPECT_EQ(PlayUntilFarewell(host, game), 255);
    const std::regex report(std::string("\r\n") + c.message +
                            " in module VUTS22   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    EXPECT_TRUE(std::regex_match(host.Console(), report)) << host.Console();
    // The farewell text is not shown after a failed save.
    EXPECT_EQ(host.Console().find("Thanks for using"), std::string::npos);
    if (protection) {
      EXPECT_EQ(test::ReadBytes(file), std::vector<std::uint8_t>(1720, 0));
    }
  }
}

// The same game in a process of its own, with a limit on the size of the files it
// may write (ulimit -f 1: 1024 bytes). The save at the farewell reaches the limit
// partway: the game ends with the report and 255, not by a signal, and the old
// file stays byte for byte.
TEST(SaveFailure, FileSizeLimitReportsDiskFullAndKeepsTheOldFile) {
  test::TempFolder folder;
  test::CopyDataFiles(kDataDir, folder.Path());
  const std::filesystem::path file = folder.Path() / kScoreFileName;
  // Values of 65.4 load as code 65 and would be saved as 65.0: a save that got
  // through would change the bytes. A tail after the table, too.
  std::vector<std::uint8_t> old;
  for (int i = 0; i < 430; ++i) {
    const float value = 65.4f;
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int b = 0; b < 4; ++b) old.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
  }
  for (int i = 0; i < 500; ++i) old.push_back(static_cast<std::uint8_t>(i));
  test::WriteBytes(file, old);

  int console[2];
  ASSERT_EQ(::pipe(console), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(console[0]);
    IgnoreOutputSignals();  // as the program's entry point does
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ScriptedHost host(CivilDate{1997, 12, 24}, 20, 0, 0);
    host.SetTimeLimit(20 * 60 * kSecond);
    Game game(host, folder.Path());
    const int code = PlayUntilFarewell(host, game);
    [[maybe_unused]] const ssize_t written = ::write(console[1], host.Console().data(), host.Console().size());
    ::_exit(code);
  }
  ::close(console[1]);
  std::string output;
  char chunk[512];
  for (ssize_t n; (n = ::read(console[0], chunk, sizeof chunk)) > 0;) output.append(chunk, static_cast<std::size_t>(n));
  ::close(console[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 255);
  const std::regex report("\r\nDisk full in module VUTS22   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  EXPECT_TRUE(std::regex_match(output, report)) << output;
  EXPECT_EQ(test::ReadBytes(file), old);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    const std::string name = entry.path().filename();
    if (name.ends_with(".PIC")) continue;
    names.push_back(name);
  }
  EXPECT_EQ(names, std::vector<std::string>{kScoreFileName});
}

}  // namespace
}  // namespace vostek
