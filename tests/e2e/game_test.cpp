// A whole game on the scripted backend with the generated data files: the title,
// a full round played well enough for the bonus, the results with a name, a
// second round, N, the farewell; the score file checked byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "backends/pixels/png_writer.h"
#include "flow/game_cycle.h"
#include "platform/data_files.h"
#include "tests/support/files.h"
#include "tests/support/scripted_player.h"
#include "tests/support/ticks.h"

namespace vostek {
namespace {

using test::kSecond;

const std::filesystem::path kDataDir = VOSTEK_GAME_DATA_DIR;
const std::filesystem::path kScreensDir = VOSTEK_SCREENS_DIR;

// What the results of one round should be, worked out here from the round's end.
struct RoundEnd {
  int score = 0, hits = 0, shots = 0, remaining = 0, rating = 0;
  int bonus = 0;
  int Final() const { return score + bonus; }
  // The hit rate in tenths, rounded half to even.
  int Tenths() const {
    if (shots == 0) return 0;
    const int q = hits * 1000 / shots, twice = 2 * (hits * 1000 % shots);
    return q + ((twice > shots || (twice == shots && q % 2 == 1)) ? 1 : 0);
  }
};

// The line the table should show for a result, written out independently.
std::string ExpectedLine(const char* name, const RoundEnd& r) {
  char rate[16], score[16], line[64];
  std::snprintf(rate, sizeof rate, "%d.%d", r.Tenths() / 10, r.Tenths() % 10);
  std::snprintf(score, sizeof score, "%s%d", r.Final() < 0 ? "-" : " ", r.Final() < 0 ? -r.Final() : r.Final());
  std::snprintf(line, sizeof line, "%-14s24-12-1997  %6s%% %9s", name, rate, score);
  return line;
}

std::vector<std::uint8_t> FileOf(const std::vector<std::string>& lines) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 10; ++i) {
    const std::string line = i < static_cast<int>(lines.size()) ? lines[i] : std::string(43, '\0');
    for (unsigned char c : line) {
      const float v = c;
      std::uint32_t bits;
      std::memcpy(&bits, &v, 4);
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
  }
  return bytes;
}

bool Shows(const Display& d, int row, std::string_view text) { return d.RowText(row).find(text) != std::string::npos; }

TEST(WholeGame, TwoRoundsWithBonusNameEntryAndFarewell) {
  for (const char* name : kDataFileNames)
    if (!std::filesystem::exists(kDataDir / name)) GTEST_SKIP() << "no game data in " << kDataDir;
  test::TempFolder folder;
  test::CopyDataFiles(kDataDir, folder.Path());
  std::filesystem::create_directories(kScreensDir);

  ScriptedHost host(CivilDate{1997, 12, 24}, 12, 0, 0);
  host.SetTimeLimit(30 * 60 * kSecond);
  Game game(host, folder.Path());

  // The player sees a copy of the round's state taken at every idle moment (the
  // game's tables exist only once it runs).
  RoundState seen{};
  ScriptedPlayer player(host, seen);
  RoundState atEnter{};  // the state when the player last pressed Enter: the round's end
  std::vector<RoundEnd> ends;
  std::vector<std::string> table;  // the expected table, best first

  player.OnRoundOver([&](std::int64_t now) {
    const RoundState& s = atEnter;
    RoundEnd r{s.score, s.hits, s.shots, s.remainingSeconds, s.runRating};
    if (r.remaining == -1) {
      if (r.Tenths() < 930) r.rating = std::max(r.rating, 1);
      if (r.Tenths() < 910) r.rating = 2;
      r.bonus = r.rating == 0 ? 200 : r.rating == 1 ? 100 : 0;
    }
    ends.push_back(r);
    const bool first = ends.size() == 1;
    std::int64_t at = now + kSecond;
    if (r.bonus > 0) {
      at += 13 * kSecond;  // after the count-up, one tick per point
      host.Press(at, HostKey::Enter);
      at += kSecond;
    }
    std::size_t place = 0;
    while (place < table.size() && LineScore(table[place]) >= r.Final()) ++place;
    if (r.Final() > 0 && place < 10) {
      const char* name = first ? "Tester" : "Second";
      table.insert(table.begin() + static_cast<std::ptrdiff_t>(place), ExpectedLine(name, r));
      if (table.size() > 10) table.pop_back();
      at = host.Type(at, std::string(name) + "\r") + kSecond;
    }
    host.Press(at, HostKey::Character, first ? U'j' : U'N');
  });

  // Screens along the way: the title once it has loaded, the round a minute in,
  // and each results screen once it asks the question.
  std::vector<std::string> shots;
  std::optional<std::string> resultsRow7[2];
  std::optional<int> resultsAttr[2];
  bool titleSeen = false, roundSeen = false;
  std::string bonusRow3;  // the game screen during the first bonus count-up
  std::optional<std::uintmax_t> scoreFileDuringRound;
  host.SetAgent([&](std::int64_t now) {
    seen = game.Tables().round;
    const int enters = player.EntersPressed();
    player.Act(now);
    if (player.EntersPressed() != enters) atEnter = seen;
    Display& d = game.GetDisplay();
    if (!titleSeen && !Shows(d, 12, "Loading Vostek")) {
      titleSeen = true;
      EXPECT_EQ(d.Mode(), DisplayMode::GraphicsMode256);
      WriteFramePng(d.View(), kScreensDir / "title.png");
    }
    if (!roundSeen && now > 60 * kSecond && d.Mode() == DisplayMode::GraphicsMode256) {
      roundSeen = true;
      WriteFramePng(d.View(), kScreensDir / "round.png");
      scoreFileDuringRound = std::filesystem::file_size(folder.Path() / kScoreFileName);
    }
    if (bonusRow3.empty() && d.Mode() == DisplayMode::GraphicsMode256 && Shows(d, 3, "Vostek var")) {
      bonusRow3 = d.RowText(3);
      WriteFramePng(d.View(), kScreensDir / "bonus.png");
    }
    const std::size_t round = ends.size();
    if (round >= 1 && round <= 2 && !resultsRow7[round - 1] && d.Mode() == DisplayMode::TextMode &&
        Shows(d, 21, "Vil du spille igen ?")) {
      resultsRow7[round - 1] = d.RowText(7);
      resultsAttr[round - 1] = d.Cell(7, 20).attr;
      WriteFramePng(d.View(), kScreensDir / ("results" + std::to_string(round) + ".png"));
    }
  });
  host.Press(2 * kSecond, HostKey::Enter);  // ends the title

  const int code = game.Run();
  EXPECT_EQ(code, 0) << host.Console();
  WriteFramePng(game.GetDisplay().View(), kScreensDir / "farewell.png");

  ASSERT_EQ(ends.size(), 2u);
  // The first round ran its time and earned a bonus; the score includes it.
  EXPECT_EQ(ends[0].remaining, -1);
  EXPECT_GT(ends[0].bonus, 0) << "rate " << ends[0].Tenths() << ", rating " << ends[0].rating;
  EXPECT_GT(ends[0].Final(), 0);
  EXPECT_EQ(bonusRow3.substr(9, 10), "Vostek var");
  EXPECT_EQ(bonusRow3.substr(20, 10), ends[0].bonus == 200 ? "HARDCORE !" : "DYGTIG !  ");
  // Start-up created the score file empty; nothing wrote it before the farewell.
  EXPECT_EQ(scoreFileDuringRound, 0u);

  // Round 1's results: its line in row 1, bright white.
  ASSERT_TRUE(resultsRow7[0]);
  EXPECT_EQ(resultsRow7[0]->substr(14, 3 + 43), " 1 " + ExpectedLine("Tester", ends[0]));
  EXPECT_EQ(resultsAttr[0], 15);
  ASSERT_TRUE(resultsRow7[1]);

  // The farewell on the screen and on the console.
  const Display& d = game.GetDisplay();
  EXPECT_TRUE(Shows(d, 1, "Thanks for using a program from TZR Products."));
  EXPECT_EQ(d.Cell(1, 18).attr, 15);
  EXPECT_NE(host.Console().find("Alternate E-mail: "), std::string::npos);

  // The score file, byte for byte.
  EXPECT_EQ(test::ReadBytes(folder.Path() / kScoreFileName), FileOf(table));
  // The clock was put back: start plus the time that passed, to the second.
  const float restored = game.GetMachine().TimeOfDay();
  const double expected = 43200.0 + static_cast<double>(host.Now()) / 1e6;
  EXPECT_NEAR(restored, expected, 2.0);
}

// A scripted host that notes what each presented frame shows.
class WatchingHost : public ScriptedHost {
 public:
  enum class Screen { TitleLoading, Title, RoundLoading, Scene, Other };
  struct Shown {
    std::int64_t micros;
    Screen screen;
    bool textVisible;  // the loading texts' pixels differ in colour from the background
  };
  WatchingHost() : ScriptedHost(CivilDate{1997, 12, 24}, 12, 0, 0) {}
  void Watch(const Display& display) { display_ = &display; }
  void Present(const FrameView& frame) override {
    ScriptedHost::Present(frame);
    if (display_ == nullptr || frame.mode != DisplayMode::GraphicsMode256) return;
    Screen screen = Screen::Other;
    int textRow = 0;
    if (Shows(*display_, 12, "Loading Vostek") && Shows(*display_, 14, "Special Quillvane Edition")) {
      screen = Screen::TitleLoading;
      textRow = 12;
    } else if (Shows(*display_, 11, "Loading") && display_->RowText(13).find("...") != std::string::npos) {
      screen = Screen::RoundLoading;
      textRow = 11;
    } else if (std::any_of(frame.pixels, frame.pixels + 320 * 200, [](std::uint8_t p) { return p != 0; })) {
      screen = sawRoundLoading_ ? Screen::Scene : Screen::Title;
    }
    sawRoundLoading_ = sawRoundLoading_ || screen == Screen::RoundLoading;
    bool visible = false;
    if (textRow > 0) {
      const Rgb6 background = frame.palette[0];
      const int y0 = 8 * (textRow - 1);
      for (int y = y0; y < y0 + 8 && !visible; ++y)
        for (int x = 0; x < 320 && !visible; ++x) visible = !(frame.palette[frame.pixels[y * 320 + x]] == background);
    }
    shown.push_back({NowMicros(), screen, visible});
  }
  std::vector<Shown> shown;

 private:
  const Display* display_ = nullptr;
  bool sawRoundLoading_ = false;
};

// The loading screens reach the window: the title's texts and then the round's
// flash through the new colours for about a second each, before the title and
// before the scene; a Space pressed while the round loads fires in its first frame.
TEST(WholeGame, LoadingScreensAreShownForAboutASecond) {
  for (const char* name : kDataFileNames)
    if (!std::filesystem::exists(kDataDir / name)) GTEST_SKIP() << "no game data in " << kDataDir;
  test::TempFolder folder;
  test::CopyDataFiles(kDataDir, folder.Path());

  WatchingHost host;
  host.SetTimeLimit(60 * kSecond);
  Game game(host, folder.Path());
  host.Watch(game.GetDisplay());
  host.Press(2 * kSecond, HostKey::Enter);        // ends the title
  host.Press(2500000, HostKey::Character, U' ');  // while the round loads
  std::optional<int> shotsInScene;
  host.SetAgent([&](std::int64_t now) {
    if (!shotsInScene && !host.shown.empty() && host.shown.back().screen == WatchingHost::Screen::Scene) {
      shotsInScene = game.Tables().round.shots;
      host.Quit(now);
    }
  });
  EXPECT_EQ(game.Run(), 0) << host.Console();

  using Screen = WatchingHost::Screen;
  auto first = [&](Screen s) {
    const auto it = std::find_if(host.shown.begin(), host.shown.end(), [&](const auto& f) { return f.screen == s; });
    return it == host.shown.end() ? std::optional<std::int64_t>() : it->micros;
  };
  auto last = [&](Screen s) {
    const auto it = std::find_if(host.shown.rbegin(), host.shown.rend(), [&](const auto& f) { return f.screen == s; });
    return it == host.shown.rend() ? std::optional<std::int64_t>() : it->micros;
  };
  auto count = [&](Screen s, bool visibleOnly) {
    return std::count_if(host.shown.begin(), host.shown.end(),
                         [&](const auto& f) { return f.screen == s && (!visibleOnly || f.textVisible); });
  };
  ASSERT_TRUE(first(Screen::TitleLoading) && first(Screen::Title) && first(Screen::RoundLoading) &&
              first(Screen::Scene));
  EXPECT_LT(*last(Screen::TitleLoading), *first(Screen::Title));
  EXPECT_LT(*first(Screen::Title), *first(Screen::RoundLoading));
  EXPECT_LT(*last(Screen::RoundLoading), *first(Screen::Scene));
  // About a second each (233 and 256 passes of 4 ms), shown at the display's
  // 70 frames a second, most of them with the texts in a colour of their own.
  const std::int64_t titleLoading = *first(Screen::Title) - *first(Screen::TitleLoading);
  const std::int64_t roundLoading = *first(Screen::Scene) - *first(Screen::RoundLoading);
  EXPECT_GT(titleLoading, 850000);
  EXPECT_LT(titleLoading, 1150000);
  EXPECT_GT(roundLoading, 900000);
  EXPECT_LT(roundLoading, 1200000);
  EXPECT_GE(count(Screen::TitleLoading, false), 55);
  EXPECT_GE(count(Screen::RoundLoading, false), 60);
  EXPECT_GE(count(Screen::TitleLoading, true), 30);
  EXPECT_GE(count(Screen::RoundLoading, true), 30);
  // The Space waited in the keyboard and was the first frame's shot.
  EXPECT_EQ(shotsInScene, 1);
}

}  // namespace
}  // namespace vostek
