// A whole game whose score file cannot be written: it loads, a round is played,
// the player answers N, and the save at the farewell ends the run with the report
// and exit code 255, leaving the file as it was.

#include <gtest/gtest.h>

#include <regex>

#include "flow/game_cycle.h"
#include "platform/host/scripted_host.h"
#include "tests/results/stage_fixture.h"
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
    const bool question = d.Mode() == DisplayMode::TextMode && d.RowText(21).find("Vil du spille igen") != std::string::npos;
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
  const Case cases[] = {{"read-only file", "Permission denied"}, {"full disk", "Disk full"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder folder;
    for (const auto& entry : std::filesystem::directory_iterator(kDataDir))
      std::filesystem::copy_file(entry.path(), folder.Path() / entry.path().filename());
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
    const std::regex report(std::string("\r\n") + c.message + " in module VUTS22   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    EXPECT_TRUE(std::regex_match(host.Console(), report)) << host.Console();
    // The farewell text is not shown after a failed save.
    EXPECT_EQ(host.Console().find("Thanks for using"), std::string::npos);
    if (protection) {
      EXPECT_EQ(test::ReadBytes(file), std::vector<std::uint8_t>(1720, 0));
    }
  }
}

}  // namespace
}  // namespace vostek
