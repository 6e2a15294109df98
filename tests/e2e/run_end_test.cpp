// The ends of a run on the scripted backend with the generated data: the farewell
// held on the screen until a key, a fatal report held when it had no key wait of
// its own, and a closed window that keeps a name just entered (with ø, code 155)
// but leaves an unchanged score file exactly as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "backends/scripted/scripted_host.h"
#include "flow/game_cycle.h"
#include "tests/support/rig.h"

namespace vostek {
namespace {

using test::kSecond;

const std::filesystem::path kDataDir = VOSTEK_GAME_DATA_DIR;

void Put(std::vector<std::uint8_t>& bytes, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
}

// Ten rows with scores -9001 to -9010, so that any short round takes row 1. The
// last character of row 10 is stored as 46.4, which loads as 46 ('.'): a save
// would write it back as 46.0, so an unsaved file is told apart byte for byte.
std::vector<std::uint8_t> SeededFile() {
  std::vector<std::uint8_t> bytes;
  for (int k = 1; k <= 10; ++k) {
    std::string line = "Seed " + std::to_string(k);
    line.resize(14, ' ');
    line += "01-01-1990    50.0%     -" + std::to_string(9000 + k);
    EXPECT_EQ(line.size(), 43u);
    for (std::size_t c = 0; c < line.size(); ++c) {
      Put(bytes, k == 10 && c == 42 ? 46.4f : static_cast<float>(static_cast<unsigned char>(line[c])));
    }
  }
  return bytes;
}

std::string RowOfFile(const std::vector<std::uint8_t>& bytes, int row) {
  std::string line;
  for (int c = 0; c < 43; ++c) {
    float v;
    std::memcpy(&v, bytes.data() + 4 * (43 * (row - 1) + c), 4);
    line += static_cast<char>(static_cast<int>(v));
  }
  return line;
}

enum class AtQuestion { AnswerN, Close, PlayAgainThenClose };

struct EndCase {
  const char* what;
  bool enterName;  // type "Søren" at the name entry, or close the window there
  AtQuestion atQuestion;
  bool holdLastScreen;  // false: as with --no-wait
  int holds;            // expected HoldLastScreen calls
  bool saved;           // the file holds the new row 1
};

TEST(RunEnd, FarewellHeldAndCloseKeepsTheNewName) {
  const EndCase cases[] = {
      {"N: the farewell is held", true, AtQuestion::AnswerN, true, 1, true},
      {"N without the wait", true, AtQuestion::AnswerN, false, 0, true},
      {"closed at the question after a name", true, AtQuestion::Close, true, 0, true},
      {"closed in the next round", true, AtQuestion::PlayAgainThenClose, true, 0, true},
      {"closed at the name entry", false, AtQuestion::Close, true, 0, false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!std::filesystem::exists(kDataDir / "VUTS2.PIC")) GTEST_SKIP() << "no game data in " << kDataDir;
    test::TempFolder folder;
    test::CopyDataFiles(kDataDir, folder.Path());
    const std::filesystem::path file = folder.Path() / kScoreFileName;
    const std::vector<std::uint8_t> seeded = SeededFile();
    test::WriteBytes(file, seeded);

    ScriptedHost host(CivilDate{1997, 12, 24}, 20, 0, 0);
    host.SetTimeLimit(30 * 60 * kSecond);
    Game game(host, folder.Path(), c.holdLastScreen);
    std::int64_t nextKey = kSecond;
    bool named = false, answered = false;
    std::optional<std::string> shownRow7;
    host.SetAgent([&](std::int64_t now) {
      if (now < nextKey) return;
      nextKey = now + 2 * kSecond;
      const Display& d = game.GetDisplay();
      const bool text = d.Mode() == DisplayMode::TextMode;
      if (text && !named && d.RowText(19).find("Indtast navn") != std::string::npos) {
        named = true;
        if (!c.enterName) return host.Quit(now);
        test::TypeCodePage(host, now, "S\x9Bren\r");
        nextKey = now + 3 * kSecond;
      } else if (text && d.RowText(21).find("Vil du spille igen") != std::string::npos && !answered) {
        answered = true;
        shownRow7 = d.RowText(7);
        if (c.atQuestion == AtQuestion::AnswerN) return host.Press(now, HostKey::Character, U'n');
        if (c.atQuestion == AtQuestion::Close) return host.Quit(now);
        host.Press(now, HostKey::Character, U'j');
        host.Quit(now + 5 * kSecond);  // a few seconds into the next round
      } else {
        host.Press(now, HostKey::Enter);
      }
    });
    EXPECT_EQ(game.Run(), 0) << host.Console();
    EXPECT_EQ(host.Holds(), c.holds);
    const std::vector<std::uint8_t> after = test::ReadBytes(file);
    ASSERT_EQ(after.size(), 1720u);
    if (c.saved) {
      // The name as typed, ø as code 155, shown so on the table as well.
      EXPECT_EQ(RowOfFile(after, 1).substr(0, 14), "S\x9Bren         ");
      ASSERT_TRUE(shownRow7);
      EXPECT_EQ(shownRow7->substr(17, 14), "S\x9Bren         ");
      EXPECT_EQ(RowOfFile(after, 2), RowOfFile(seeded, 1));
    } else {
      EXPECT_EQ(after, seeded) << "a close before any change leaves the file as it was";
    }
    if (c.atQuestion == AtQuestion::AnswerN) {
      EXPECT_NE(host.Console().find("Thanks for using"), std::string::npos);
    } else {
      EXPECT_EQ(host.Console(), "") << "a close writes nothing";
    }
  }
}

TEST(RunEnd, FatalReportHeldOnlyWithoutItsOwnKeyWait) {
  struct Case {
    const char* what;
    bool interactive;
    int holds;
  };
  const Case cases[] = {{"output redirected", false, 1}, {"at a terminal", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder folder;  // no data files: the title's palette is missing
    ScriptedHost host(CivilDate{1997, 12, 24}, 20, 0, 0);
    host.SetInteractive(c.interactive);
    host.Press(2 * kSecond, HostKey::Enter);  // the report's own key wait
    EXPECT_EQ(RunGame(host, folder.Path()), 255);
    EXPECT_EQ(host.Holds(), c.holds);
    const std::string report = host.Console();
    EXPECT_EQ(report.rfind("\r\nFile not found in module VUTS22   at address ", 0), 0u) << report;
    EXPECT_EQ(report.find("Hit any key") != std::string::npos, c.interactive) << report;
  }
}

}  // namespace
}  // namespace vostek
