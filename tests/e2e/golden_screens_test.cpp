// Whole screens of scripted games compared with golden pictures that a person
// looked at (tests/golden/): the loading screen at its first and last pass, the
// title, a round's first frame, the round a hundred frames on with its targets
// moving, the first hit, a catch, the bonus, the name entry, the results with the
// new line, the farewell, and a fatal report on the game screen and on the text
// screen. Every picture is the frame as the game presented it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backends/pixels/screen_copy.h"
#include "backends/scripted/scripted_host.h"
#include "flow/game_cycle.h"
#include "platform/game_folder.h"
#include "platform/host/host_decorator.h"
#include "tests/e2e/game_data_fixture.h"
#include "tests/support/files.h"
#include "tests/support/golden.h"
#include "tests/support/scripted_player.h"
#include "tests/support/seeded_screens.h"
#include "tests/support/ticks.h"

namespace vostek {
namespace {

using test::Shows;
using test::WriteSeededTable;

using test::kSecond;
const std::filesystem::path& kDataDir = test::kGameDataDir;
const std::filesystem::path kGoldenDir = VOSTEK_GOLDEN_DIR;
const std::filesystem::path kOutDir = VOSTEK_GOLDEN_OUT_DIR;

// A host in front of the scripted one that shows every presented frame to `see`.
class FrameTap : public HostDecorator {
 public:
  explicit FrameTap(ScriptedHost& inner) : HostDecorator(inner) {}
  std::function<void(const FrameView&)> see;
  void Present(const FrameView& frame) override {
    Inner().Present(frame);
    if (see) see(frame);
  }
};

// The player at the text screens: types `name` at the name entry (Enter
// `enterAfter` later, or at once after it) and N at "Vil du spille igen ?",
// each once.
struct TextScreensPlayer {
  std::string name;
  std::int64_t enterAfter = 0;
  bool named = false, answered = false;
  void Act(ScriptedHost& host, const Display& d, std::int64_t now) {
    if (d.Mode() != DisplayMode::TextMode) return;
    if (!named && Shows(d, "Indtast navn")) {
      named = true;
      if (enterAfter == 0) {
        host.Type(now + kSecond, name + "\r");
      } else {
        host.Type(now + kSecond, name);
        host.Press(now + enterAfter, HostKey::Enter);
      }
    }
    if (!answered && Shows(d, "Vil du spille igen ?")) {
      answered = true;
      host.Press(now + kSecond, HostKey::Character, U'N');
    }
  }
};

class GoldenScreens : public test::GameDataFolder {
 protected:
  // Keeps the frame as the screen `name`, once.
  void Keep(const std::string& name, const FrameView& frame) {
    if (!kept_.contains(name)) kept_[name].Take(frame);
  }
  void Keep(const std::string& name, const ScreenCopy& copy) {
    if (!kept_.contains(name) && !copy.Empty()) kept_[name] = copy;
  }
  // Every screen in `names` was kept and matches its golden picture, but for `masks`.
  void ExpectScreens(std::initializer_list<const char*> names, const std::vector<test::Mask>& masks = {}) {
    for (const char* name : names) {
      const auto it = kept_.find(name);
      if (it == kept_.end()) {
        ADD_FAILURE() << "the run never showed the screen " << name;
        continue;
      }
      const test::GoldenResult r = test::CompareWithGolden(it->second.View(), name, kGoldenDir, kOutDir, masks);
      EXPECT_TRUE(r.same) << r.message;
    }
  }
  std::map<std::string, ScreenCopy> kept_;
};

// The title, a round ended by a catch after a hundred frames of moving targets,
// the name entry, the results and the farewell.
TEST_F(GoldenScreens, TitleRoundCatchResultsAndFarewell) {
  WriteSeededTable(folder_.Path() / kScoreFileName);
  ScriptedHost host(CivilDate{1997, 12, 24}, 12, 0, 0);
  host.SetTimeLimit(20 * 60 * kSecond);
  FrameTap tap(host);
  Game game(tap, folder_.Path(), false);
  RoundState seen{};
  ScriptedPlayerOptions options;
  options.shootGround = false;
  options.firstFrameToAct = 100;
  ScriptedPlayer player(host, seen, options);

  int rounds = 0, roundFrames = 0;
  std::uint16_t lastFrameTick = 0;
  ScreenCopy previous, titleFrame, lastRound;
  bool loadingKept = false;
  TextScreensPlayer texts{"Golden", 3 * kSecond};
  game.OnRoundStart([&] { ++rounds; });
  ScreenCopy lastShown;
  tap.see = [&](const FrameView& f) {
    lastShown.Take(f);
    const Display& d = game.GetDisplay();
    const RoundState& s = game.Tables().round;
    if (rounds == 0) {
      Keep("loading_first", f);
      // The strips come in one go after the last pass: the frame before the
      // first that shows them is the last pass.
      if (!loadingKept && Shows(d, "Loading Vostek")) {
        previous.Take(f);
      } else if (!loadingKept) {
        loadingKept = true;
        Keep("loading_last", previous);
      }
      titleFrame.Take(f);
      return;
    }
    Keep("title", titleFrame);
    if (d.Mode() == DisplayMode::GraphicsMode256) {
      Keep("round_first", f);
      if (s.frameStartTick != lastFrameTick) {
        lastFrameTick = s.frameStartTick;
        ++roundFrames;
      }
      if (roundFrames == 100) Keep("round_100", f);
      if (roundFrames > 100) {
        for (const TargetSlot& slot : s.slots)
          if (slot.kind != 0 && slot.hitState != 0) Keep("hit", f);
      }
      // The round ends with a ground target at the gun: its last picture is the catch.
      lastRound.Take(f);
      return;
    }
    Keep("catch", lastRound);
    if (Shows(d, "Indtast navn") && Shows(d, "Golden")) Keep("name_entry", f);
    if (Shows(d, "Vil du spille igen ?")) Keep("results", f);
  };
  host.SetAgent([&](std::int64_t now) {
    seen = game.Tables().round;
    player.Act(now);
    texts.Act(host, game.GetDisplay(), now);
  });
  host.Press(2 * kSecond, HostKey::Enter);  // ends the title
  ASSERT_EQ(game.Run(), 0);
  Keep("farewell", lastShown);
  ExpectScreens({"loading_first", "loading_last", "title", "round_first", "round_100", "hit", "catch", "name_entry",
                 "results", "farewell"});
}

// A full round shot well enough for the bonus: the game screen when the count-up
// has ended.
TEST_F(GoldenScreens, TheBonus) {
  ScriptedHost host(CivilDate{1997, 12, 24}, 12, 0, 0);
  host.SetTimeLimit(20 * 60 * kSecond);
  FrameTap tap(host);
  Game game(tap, folder_.Path(), false);
  RoundState seen{};
  ScriptedPlayer player(host, seen);
  ScreenCopy lastGame;
  bool bonusSeen = false;
  TextScreensPlayer texts{"Bo"};
  tap.see = [&](const FrameView& f) {
    if (f.mode == DisplayMode::GraphicsMode256 && Shows(game.GetDisplay(), "Vostek var")) lastGame.Take(f);
  };
  host.SetAgent([&](std::int64_t now) {
    seen = game.Tables().round;
    player.Act(now);
    const Display& d = game.GetDisplay();
    test::EnterAfterBonus(host, d, now, bonusSeen);
    texts.Act(host, d, now);
  });
  host.Press(2 * kSecond, HostKey::Enter);
  ASSERT_EQ(game.Run(), 0);
  Keep("bonus", lastGame);
  ExpectScreens({"bonus"});
}

// The fatal report on the game screen (the round's file missing) and on the text
// screen (the score file cannot be written at the farewell).
TEST_F(GoldenScreens, FatalReports) {
  {
    std::filesystem::remove(folder_.Path() / "VUTS20.PIC");
    ScriptedHost host(CivilDate{1997, 12, 24}, 12, 0, 0);
    host.SetTimeLimit(5 * 60 * kSecond);
    FrameTap tap(host);
    ScreenCopy last;
    tap.see = [&last](const FrameView& f) { last.Take(f); };
    Game game(tap, folder_.Path(), false);
    host.Press(2 * kSecond, HostKey::Enter);
    ASSERT_EQ(game.Run(), 255);
    Keep("fatal_game_screen", last);
    std::filesystem::copy_file(kDataDir / "VUTS20.PIC", folder_.Path() / "VUTS20.PIC");
  }
  {
    ScriptedHost host(CivilDate{1997, 12, 24}, 12, 0, 0);
    host.SetTimeLimit(20 * 60 * kSecond);
    FrameTap tap(host);
    ScreenCopy last;
    tap.see = [&last](const FrameView& f) { last.Take(f); };
    Game game(tap, folder_.Path(), false);
    RoundState seen{};
    ScriptedPlayerOptions options;
    options.shootGround = false;  // a short round, ended by a catch
    ScriptedPlayer player(host, seen, options);
    bool blocked = false;
    TextScreensPlayer texts{"Bo"};
    host.SetAgent([&](std::int64_t now) {
      seen = game.Tables().round;
      player.Act(now);
      const Display& d = game.GetDisplay();
      const auto file = folder_.Path() / kScoreFileName;
      if (!blocked && d.Mode() == DisplayMode::GraphicsMode256 && seen.frameStartTick != 0) {
        // The table is loaded by now: its file becomes a folder, which cannot be written.
        blocked = true;
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
      }
      texts.Act(host, d, now);
    });
    host.Press(2 * kSecond, HostKey::Enter);
    ASSERT_EQ(game.Run(), 255);
    Keep("fatal_text_screen", last);
  }
  // The code address of a report follows the source lines of the failing call:
  // its form is checked at the terminal; here its place is left out, the nine
  // characters after "at address " (wrapped to the second row of the 40-column
  // grid on the game screen, on row 22 of the text screen).
  ExpectScreens({"fatal_game_screen"}, {{5 * 8, 8, 9 * 8, 8}});
  ExpectScreens({"fatal_text_screen"}, {{53 * 8, 21 * 16, 9 * 8, 16}});
}

}  // namespace
}  // namespace vostek
