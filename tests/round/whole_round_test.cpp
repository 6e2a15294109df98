// Whole rounds on the scripted backend: the full time, the scene and its
// colours, the same script twice, unused keys, the round's end at the gun, the
// palette the title leaves, and a loading screen cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "round/gun.h"
#include "round/play_round.h"
#include "round/round_clock.h"
#include "round/targets.h"
#include "tests/round/synthetic_round.h"
#include "tests/support/default_palette.h"
#include "tests/support/files.h"
#include "tests/support/rig.h"
#include "tests/support/scripted_player.h"

namespace vostek::test {
namespace {

// What one round is judged by. The defaulted comparison covers every field, so equal outcomes also
// ended at the same microsecond with the same final picture.
struct RoundOutcome {
  std::int16_t score = 0, hits = 0, shots = 0, runRating = 0, remaining = 0, caught = 0;
  std::int64_t endMicros = 0;
  std::uint64_t screenHash = 0;
  friend bool operator==(const RoundOutcome&, const RoundOutcome&) = default;
};

// The screen hash is not printed: two outcomes that read alike in a failure message can still
// differ in their pictures.
std::ostream& operator<<(std::ostream& os, const RoundOutcome& o) {
  return os << "score " << o.score << " hits " << o.hits << " shots " << o.shots << " rating " << o.runRating
            << " remaining " << o.remaining << " caught " << o.caught << " end " << o.endMicros;
}

// Each pixel is mixed in by xor and then a multiplication that wraps at 64 bits, so the order of
// the pixels counts, not just their colours.
std::uint64_t ScreenHash(const Display& display) {
  std::uint64_t h = 1469598103934665603ULL;
  for (std::uint8_t b : display.Pixels256()) h = (h ^ b) * 1099511628211ULL;
  return h;
}

// Keys the round does not use, in bursts larger than the keyboard buffer.
void ScheduleJunk(ScriptedHost& host, std::int64_t from, std::int64_t to) {
  const HostKey keys[] = {HostKey::Up,   HostKey::Down,      HostKey::Escape, HostKey::Tab,     HostKey::F1,
                          HostKey::Home, HostKey::Backspace, HostKey::Enter,  HostKey::PageDown};
  // Counts on across the bursts instead of restarting, so the second burst begins at 20 and mixes
  // its keys differently from the first.
  int n = 0;
  for (std::int64_t t = from; t < to; t += 7300000) {
    for (int i = 0; i < 20; ++i, ++n) {
      if (n % 3 == 0)
        host.Press(t, HostKey::Character, U'a' + static_cast<char32_t>(n % 26));
      else
        host.Press(t, keys[n % 9]);
    }
  }
}

class WholeRoundTest : public ::testing::Test {
 protected:
  // The sprites must be built before the files are written from them. ASSERT_TRUE cannot be used
  // in a constructor, so a failed write is recorded and the test still runs.
  WholeRoundTest() {
    BuildSprites(sprites);
    FillGun(gun);
    EXPECT_TRUE(WriteRoundFiles(folder.Path(), sprites, TestPalette()));
  }

  // One machine with its own screen, clock and round state. Runs share only the fixture's folder
  // and gun table, so nothing played in one can leak into the next.
  struct Run : Rig {
    SpriteStore store{};
    RoundState state{};
    explicit Run(const std::filesystem::path& folder) : Rig(kRoundStart.WithTimeLimit(400 * kSecond), folder) {
      display.SetScreenMode(DisplayMode::GraphicsMode256);  // as the title leaves it
    }
    // Filled by position: the order must follow the fields of RoundOutcome. The first six share a
    // type, so swapping two of them would still compile.
    RoundOutcome Outcome() const {
      return {state.score,  state.hits, state.shots,        state.runRating, state.remainingSeconds,
              state.caught, host.Now(), ScreenHash(display)};
    }
  };

  RoundOutcome PlayOne(const ScriptedPlayerOptions& options, bool junk = false) {
    Run run(folder.Path());
    ScriptedPlayer player(run.host, run.state, options);
    // Bursts come every 7.3 s from 5 s on, the last at 5 + 22 * 7.3 = 165.6 s, before a full round
    // is over.
    if (junk) ScheduleJunk(run.host, 5000000, 170000000);
    PlayRound(run.platform, run.store, gun, run.state);
    return run.Outcome();
  }

  TempFolder folder;
  // Only the source of the sprite files; PlayRound gets the separate store of each Run.
  SpriteStore sprites{};
  GunTable gun{};
};

TEST_F(WholeRoundTest, AFullTimeRoundLasts180WholeSecondsAndEndsAfterEnter) {
  Run run(folder.Path());
  ScriptedPlayer player(run.host, run.state);
  // One frame per tick, none lost.
  std::vector<std::uint16_t> frames;
  // Every frame is seen at its wait (the loading screen before them is no frame).
  run.host.SetAgent([&](std::int64_t now) {
    // The agent may be called several times within one tick, so a tick is noted only when it
    // differs from the last one noted. The lambda has to call player.Act itself to keep the player
    // playing.
    const bool loading = run.display.RowText(11).find("Loading") != std::string::npos;
    if (!loading && (frames.empty() || frames.back() != run.state.frameStartTick))
      frames.push_back(run.state.frameStartTick);
    player.Act(now);
  });
  PlayRound(run.platform, run.store, gun, run.state);

  // 180 s at 1193182 / 65536 ticks per second, counted from the whole second in
  // which the round started: the second of loading before it leaves the round
  // up to one second (18 frames) shorter.
  ASSERT_GE(frames.size(), 3276u - 19u);
  // 180 * 1193182 / 65536 is about 3277.2 frames, so the upper bound leaves under two to spare;
  // the lower one is 3257.
  EXPECT_LE(frames.size(), 3279u);
  int lost = 0;
  // The cast keeps the difference right when the 16-bit tick wraps: 0 - 65535 becomes 1. Each gap
  // counts once, however many ticks it skips.
  for (std::size_t i = 1; i < frames.size(); ++i) lost += static_cast<std::uint16_t>(frames[i] - frames[i - 1]) != 1;
  EXPECT_EQ(lost, 0);

  EXPECT_EQ(run.state.savedClock, 12 * 3600);
  EXPECT_EQ(run.state.remainingSeconds, kTimeUp);
  EXPECT_EQ(run.state.caught, 0);
  EXPECT_EQ(WholeSeconds(run.machine.TimeOfDay()) - run.state.roundStartSecond, 180);
  EXPECT_EQ(run.display.RowText(1).substr(21, 11), "Tid:  0:00 ");
  EXPECT_EQ(player.EntersPressed(), 1);
  // The player only fires where a shot hits and keeps every target from harm.
  EXPECT_GT(run.state.shots, 50);
  EXPECT_EQ(run.state.hits, run.state.shots);
  EXPECT_EQ(run.state.runRating, kClean);
  EXPECT_GT(run.state.score, 3 * run.state.shots);
  // At full time the thresholds stand at 15 and 70, against 60 and 10 in the round below that ends
  // with more than 150 seconds left.
  EXPECT_EQ(run.state.topSpawnThreshold, 15);
  EXPECT_EQ(run.state.groundSpawnThreshold, 70);
  const std::string pointText = "Point : " + PrintedInteger(run.state.score);
  EXPECT_EQ(run.display.RowText(1).substr(5, pointText.size()), pointText);
}

TEST_F(WholeRoundTest, TheSceneStandsAtItsPlacesAndTheTextIsInColour120) {
  Run run(folder.Path());
  ScriptedPlayerOptions options;
  // With ground targets left alone the round ends early at the gun, which is enough here because
  // only the first complete frame is examined.
  options.shootGround = false;
  ScriptedPlayer player(run.host, run.state, options);
  // The screen at the first frame wait, once the countdown shows.
  std::vector<std::uint8_t> first;
  run.host.SetAgent([&](std::int64_t now) {
    const auto pixels = run.display.Pixels256();
    // Copied once and kept, since the screen goes on changing until PlayRound returns.
    if (first.empty() && run.display.RowText(1).find("Tid:") != std::string::npos)
      first.assign(pixels.begin(), pixels.end());
    player.Act(now);
  });
  PlayRound(run.platform, run.store, gun, run.state);
  // 320 * 200 pixels. This must stop the test on failure, because the lookups below index into the
  // copy unchecked.
  ASSERT_EQ(first.size(), 64000u);
  const auto at = [&](int x, int y) { return first[static_cast<std::size_t>(y * 320 + x)]; };
  // The leftmost x at or after `from` that has the sprite's colour, or -1. It finds a sprite's
  // left edge only where that colour is its own on the row.
  const auto firstOnRow = [&](int y, int sprite, int from = 0) {
    for (int x = from; x < 320; ++x)
      if (at(x, y) == ColourOf(sprite)) return x;
    return -1;
  };
  const struct {
    const char* what;
    int sprite, x, y;
  } places[] = {
      {"left booth", 5991, 44, 58},   {"right booth", 5991, 189, 58}, {"ground strip", 4869, 0, 193},
      {"gun at aim 4", 71, 150, 163}, {"lights, left", 4689, 82, 87}, {"lights, right", 4689, 227, 87},
  };
  for (const auto& p : places) {
    // Starting 20 pixels to the left skips the twin on the same row yet still notices a sprite
    // drawn slightly too far left: the right booth is sought from 169, past the left one at 44.
    EXPECT_EQ(firstOnRow(p.y, p.sprite, p.x == 0 ? 0 : p.x - 20), p.x) << p.what;
    if (p.y > 0) {
      // A different colour just above shows that p.y is the sprite's first row and not one further
      // down.
      EXPECT_NE(at(p.x, p.y - 1), ColourOf(p.sprite)) << p.what << ": its top row";
    }
  }
  // The status line: every pixel of text rows 0 to 7 is black or colour 120.
  int lit = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 320; ++x) {
      if (at(x, y) == 0) continue;
      ++lit;
      EXPECT_EQ(at(x, y), 120) << x << "," << y;
    }
  // Without this an empty status line would pass, as black pixels are skipped.
  EXPECT_GT(lit, 100);
}

// Equality includes the end time and the screen hash, so any source of chance outside the script
// would show up here, both with perfect aim and with misses.
TEST_F(WholeRoundTest, TheSameScriptPlaysTheSameRoundTwice) {
  const RoundOutcome first = PlayOne({});
  const RoundOutcome second = PlayOne({});
  EXPECT_EQ(first, second);
  ScriptedPlayerOptions missing;
  missing.missEvery = 4;
  const RoundOutcome third = PlayOne(missing);
  EXPECT_EQ(third, PlayOne(missing));
  // Makes sure the missEvery option really took effect; otherwise the second pair would only
  // repeat the first.
  EXPECT_LT(third.hits, third.shots);
}

TEST_F(WholeRoundTest, BurstsOfUnusedKeysChangeNothing) {
  const RoundOutcome clean = PlayOne({});
  const RoundOutcome junk = PlayOne({}, true);
  // The end time and the picture are left out of this comparison.
  EXPECT_EQ(junk.score, clean.score);
  EXPECT_EQ(junk.hits, clean.hits);
  EXPECT_EQ(junk.shots, clean.shots);
  EXPECT_EQ(junk.runRating, clean.runRating);
  EXPECT_EQ(junk.remaining, kTimeUp);
}

TEST_F(WholeRoundTest, AGroundTargetAtTheGunEndsTheRoundAndTheNextRoundStartsAfresh) {
  Run run(folder.Path());
  ScriptedPlayerOptions options;
  options.shootGround = false;
  ScriptedPlayer player(run.host, run.state, options);
  run.state.decorationCounter = 4;
  PlayRound(run.platform, run.store, gun, run.state);
  EXPECT_EQ(run.state.caught, 1);
  // The catch came within the first 30 seconds.
  EXPECT_GT(run.state.remainingSeconds, 150);
  EXPECT_EQ(run.state.topSpawnThreshold, 60);
  EXPECT_EQ(run.state.groundSpawnThreshold, 10);
  EXPECT_GE(player.EntersPressed(), 1);
  // The catch limits of the rules, per gun position: kind 3 above the first, kind 4 below the second.
  constexpr int kLimits[8][2] = {{0, 0},     {121, 163}, {138, 167}, {138, 165},
                                 {136, 167}, {141, 167}, {141, 171}, {145, 186}};
  int atTheGun = 0;
  // Slots are numbered from 1. A target showing its hit sprite takes no gun test, hence hitState
  // 0. At position 4, for example, a kind-3 target at 137 counts and one at 136 does not.
  for (std::size_t i = 1; i <= 10; ++i) {
    const TargetSlot& s = run.state.slots[i];
    const int* limit = kLimits[run.state.gunPosition];
    atTheGun += s.hitState == 0 && ((s.kind == 3 && s.x > limit[0]) || (s.kind == 4 && s.x < limit[1]));
  }
  // Each target that reaches the gun waits for its own Enter, even when two do so in one frame.
  // The player's count runs on, so this must be checked before the second round.
  EXPECT_EQ(atTheGun, player.EntersPressed());
  const RoundOutcome first = run.Outcome();

  // The results stage leaves the text screen; the next round starts from scratch.
  run.display.SetScreenMode(DisplayMode::GraphicsMode16);
  run.display.SetScreenMode(DisplayMode::TextMode);
  // Both rounds share the 400-second limit of the run. Catching its end here reports where the
  // second round got stuck.
  try {
    PlayRound(run.platform, run.store, gun, run.state);
  } catch (const ScriptExhausted& e) {
    FAIL() << "exhausted at " << e.micros << " caught " << run.state.caught << " rem " << run.state.remainingSeconds
           << " enters " << player.EntersPressed() << " frame " << run.state.frameStartTick;
  }
  EXPECT_NE(run.Outcome(), first);
  EXPECT_EQ(run.state.caught, 1);
}

// The palette file sets entries 0-199 and leaves 200-255 (value -1).
std::vector<std::string> PartialPalette() {
  std::vector<std::string> items = TestPalette();
  for (std::size_t i = 200; i < 256; ++i) items[i] = "-1";
  return items;
}

TEST_F(WholeRoundTest, TheFirstRoundKeepsTheTitleColoursThatItsPaletteLeaves) {
  // Overwrites the full palette that the fixture's constructor wrote.
  ASSERT_TRUE(WriteRoundFiles(folder.Path(), sprites, PartialPalette()));
  for (bool firstRound : {true, false}) {
    SCOPED_TRACE(firstRound ? "first round" : "later round");
    Run run(folder.Path());
    const Rgb6 title{1, 2, 3};
    // Red + 256 * green + 65536 * blue, so this value, 197121, reads back as {1, 2, 3}.
    for (int i = 0; i < 256; ++i) run.display.SetPaletteEntry(i, 1 + 2 * 256 + 3 * 65536);
    // Going through other modes brings back the default palette, which is why a later round is
    // expected to show default colours in entries 200 to 255, where the first still shows the
    // title's.
    if (!firstRound) {
      run.display.SetScreenMode(DisplayMode::GraphicsMode16);
      run.display.SetScreenMode(DisplayMode::TextMode);
    }
    ScriptedPlayerOptions options;
    options.shootGround = false;
    ScriptedPlayer player(run.host, run.state, options);
    PlayRound(run.platform, run.store, gun, run.state);
    EXPECT_EQ(run.display.Mode(), DisplayMode::GraphicsMode256);
    EXPECT_EQ(run.display.PaletteEntry(5), (Rgb6{5, 35, 1})) << "set from the file";
    for (int i = 200; i < 256; ++i) {
      const auto& d = test::kDefaultPalette[static_cast<std::size_t>(i)];
      const Rgb6 want = firstRound ? title : Rgb6{std::uint8_t(d[0]), std::uint8_t(d[1]), std::uint8_t(d[2])};
      EXPECT_EQ(run.display.PaletteEntry(i), want) << i;
    }
  }
}

TEST_F(WholeRoundTest, ALoadingScreenCutShortShowsItsLinesAndTheColoursNotYetSet) {
  std::vector<std::string> items = TestPalette();
  // Entries 0 to 99 can be read; asking for the next one runs past the end of the file and stops
  // the round halfway through loading.
  items.resize(100);
  ASSERT_TRUE(WriteRoundFiles(folder.Path(), sprites, items));
  Run run(folder.Path());
  for (int i = 0; i < 256; ++i) run.display.SetPaletteEntry(i, 1 + 2 * 256 + 3 * 65536);
  try {
    PlayRound(run.platform, run.store, gun, run.state);
    FAIL() << "a short palette file ends the run";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number, error::kInputPastEnd);
  }
  EXPECT_EQ(run.display.RowText(11).substr(15, 7), "Loading");
  EXPECT_EQ(run.display.RowText(13).substr(1, 37), "Vostek (c) 1997 TZR Products, vent...");
  EXPECT_EQ(run.display.Foreground(), 99) << "the lines were last painted in the last colour set";
  EXPECT_EQ(run.display.PaletteEntry(99), (Rgb6{35, 53, 7}));
  // Colours are set one at a time in rising order, so everything from 100 on still has the value
  // given before the round.
  for (int i = 100; i < 256; ++i) EXPECT_EQ(run.display.PaletteEntry(i), (Rgb6{1, 2, 3})) << i;
  EXPECT_EQ(run.state.savedClock, 12 * 3600) << "the clock was saved first";
}

TEST(CreditsLineTest, HasThirtySevenCharactersEndingInThreeDots) {
  // The same length that the loading screen test cuts out of text row 13.
  EXPECT_EQ(kCreditsLine.size(), 37u);
  EXPECT_TRUE(kCreditsLine.ends_with("..."));
}

}  // namespace
}  // namespace vostek::test
