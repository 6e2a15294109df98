// The round's frame loop and whole rounds: target entry and its tie-breaks, the
// decoration, the frame wait, and complete rounds on the scripted backend.
#include "round/play_round.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "round/gun.h"
#include "round/round_clock.h"
#include "round/targets.h"
#include "tests/round/round_rig.h"
#include "tests/support/scripted_player.h"

namespace vostek::test {
namespace {

// The round is tested on two levels. The first group runs single frames on a prepared state, with
// planted targets and chosen spawn thresholds. The second writes the round's files to a temporary
// folder and plays complete rounds through PlayRound, with a scripted player pressing the keys.
// Time, keys and random seeds come from the scripted host, so a round can be repeated and compared
// as one outcome value. State that outlives a round, such as the decoration counter and the
// palette, is set up on purpose where a test depends on it.
class FrameTest : public RoundRig {
 protected:
  FrameTest() {
    EnterGraphics();
    display.SetForeground(120);
    host.SetTimeLimit(600LL * 1000000);
    machine.SetTimeOfDay("00:00:00");
  }
  // Fills a slot directly and paints nothing; a kind of 0 would mark the slot as free. The casts
  // are needed because brace initialisation refuses to narrow an int.
  void Put(int slot, int kind, int x, int hitState = 0) {
    state.slots[static_cast<std::size_t>(slot)] =
        TargetSlot{static_cast<std::int16_t>(x), static_cast<std::int16_t>(kind), static_cast<std::int16_t>(hitState)};
  }
  // The random state after `draws` spawn draws made now.
  std::uint32_t AfterDraws(int draws) {
    // The generator is copied, so predicting draws does not use them up. Call this before Enter
    // and at the same clock time, since the time of day is the seed.
    RandomGenerator g = machine.Random();
    for (int i = 0; i < draws; ++i) {
      g.Randomize(machine.TimeOfDay());
      g.NextRandom();
    }
    return g.state;
  }
  std::int32_t NextDraw() {
    RandomGenerator g = machine.Random();
    g.Randomize(machine.TimeOfDay());
    // The rounded thousandths are what gets compared with a threshold, so the tests can set one
    // exactly at the draw or just above it.
    return RoundHalfEven(g.NextRandom() * 1000.0f);
  }
  void Enter() { LetOneTargetEnter(platform, sprites, state); }
  void EveryDrawWins() {
    // Both thresholds are raised because the upper lanes use the one and the ground lanes the
    // other.
    state.topSpawnThreshold = 1001;
    state.groundSpawnThreshold = 1001;
  }
  // A target in each lane's window, in slots 1 to 4 (0 = that lane stays free).
  void BusyLanes(std::initializer_list<int> lanes) {
    // The array is indexed by lane, with a filler at 0. The x values were picked inside the
    // windows that the lane window test below spells out.
    const int inLane[5] = {0, 20, 300, 10, 300};
    for (int lane : lanes) Put(lane, lane, inLane[lane]);
  }
};

TEST_F(FrameTest, ANewTargetTakesTheHighestNumberedFreeSlot) {
  // Slots 3 and 7 are left free and 7 must be taken. The others stand at x 100, beyond the window
  // of lane 1, so they do not keep that lane busy.
  for (int i = 1; i <= 10; ++i)
    if (i != 3 && i != 7) Put(i, 1, 100);
  EveryDrawWins();
  Enter();
  EXPECT_EQ(state.slots[7].kind, 1);
  EXPECT_EQ(state.slots[7].x, 1);
  EXPECT_EQ(state.slots[7].hitState, 0);
  EXPECT_EQ(state.slots[3].kind, 0);
  EXPECT_EQ(FindOnRow(display, 10, ColourOf(4377)), 1) << "the spawn sprite at the start place";
}

TEST_F(FrameTest, LanesAreTriedInOrderAndOnlyOneTargetEnters) {
  const struct {
    std::vector<int> busy;
    int entersKind;  // 0: none
    int draws;
  } cases[] = {{{}, 1, 1},           {{1}, 2, 1},    {{1, 2}, 3, 1}, {{1, 2, 3}, 4, 1},
               {{1, 2, 3, 4}, 0, 0}, {{2, 4}, 1, 1}, {{1, 3}, 2, 1}};
  for (const auto& c : cases) {
    state = RoundState{};
    display.ClearScreen();
    // BusyLanes takes an initializer list, which a vector cannot be turned into, so the lanes are
    // passed one by one.
    for (int lane : c.busy) BusyLanes({lane});
    EveryDrawWins();
    // The prediction has to be made before Enter, which moves the machine's generator on.
    const std::uint32_t expected = AfterDraws(c.draws);
    Enter();
    int entered = 0;
    for (std::size_t i = 5; i <= 10; ++i) {
      if (state.slots[i].kind != 0) {
        ++entered;
        // Slots 5 to 10 are free in these cases, so the newcomer must be in the highest, 10.
        EXPECT_EQ(i, 10u);
        EXPECT_EQ(state.slots[i].kind, c.entersKind);
        const KindRow& info = KindOf(c.entersKind);
        EXPECT_EQ(state.slots[i].x, info.startX);
        EXPECT_EQ(FindOnRow(display, info.rowY, ColourOf(info.spawnSprite)), info.startX);
      }
    }
    EXPECT_EQ(entered, c.entersKind ? 1 : 0);
    EXPECT_EQ(machine.Random().state, expected) << "no draw for the lanes after the one that produced";
  }
}

TEST_F(FrameTest, EveryFreeLaneDrawsOnceWhenNoDrawSucceeds) {
  // No draw is below 0, so the four free lanes are tried in turn and the generator moves on by
  // four draws.
  state.topSpawnThreshold = 0;
  state.groundSpawnThreshold = 0;
  const std::uint32_t expected = AfterDraws(4);
  Enter();
  EXPECT_EQ(machine.Random().state, expected);
  for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(state.slots[i].kind, 0);
}

TEST_F(FrameTest, WithEverySlotTakenNothingIsDrawn) {
  // These targets stand outside the window of their lane. Without the check for a free slot the
  // lanes would draw, and the generator's state would change.
  for (int i = 1; i <= 10; ++i) Put(i, 2, 150);
  EveryDrawWins();
  const std::uint32_t before = machine.Random().state;
  Enter();
  EXPECT_EQ(machine.Random().state, before);
  for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(state.slots[i].x, 150);
}

TEST_F(FrameTest, ATargetEntersOnlyWhenItsDrawIsBelowTheThreshold) {
  BusyLanes({2, 3, 4});  // only lane 1 draws
  const std::int32_t w = NextDraw();
  state.topSpawnThreshold = static_cast<std::int16_t>(w);
  Enter();
  EXPECT_EQ(state.slots[10].kind, 0) << "w " << w << " is not below itself";
  // The second attempt starts from a fixed generator state and predicts its draw afresh, because
  // the first attempt has used one up.
  machine.Random().state = 0x050000;
  const std::int32_t w2 = NextDraw();
  state.topSpawnThreshold = static_cast<std::int16_t>(w2 + 1);
  Enter();
  EXPECT_EQ(state.slots[10].kind, 1);
}

TEST_F(FrameTest, LaneWindowsKeepTheirLaneBusyAlsoDuringTheHitAnimation) {
  const struct {
    int kind, x, hitState;
    bool busy;
  } cases[] = {{1, 1, 0, true},   {1, 39, 0, true},  {1, 40, 0, false},  {1, 20, 3, true},
               {2, 248, 0, true}, {2, 320, 0, true}, {2, 247, 0, false}, {2, 286, 5, true},
               {3, 1, 0, true},   {3, 24, 0, true},  {3, 25, 0, false},  {3, 10, 1, true},
               {4, 281, 0, true}, {4, 305, 0, true}, {4, 280, 0, false}, {4, 290, 2, true}};
  for (const auto& c : cases) {
    state = RoundState{};
    // Nothing can enter with thresholds of 0, so the busy marks come from the one planted target.
    state.topSpawnThreshold = 0;
    state.groundSpawnThreshold = 0;
    Put(4, c.kind, c.x, c.hitState);
    Enter();
    for (int lane = 1; lane <= 4; ++lane)
      EXPECT_EQ(state.laneBusy[static_cast<std::size_t>(lane)], (lane == c.kind && c.busy) ? 1 : 0)
          << "kind " << c.kind << " x " << c.x << " lane " << lane;
  }
}

TEST_F(FrameTest, ANewTargetIsMovedInTheFrameItEnters) {
  const struct {
    std::vector<int> busy;
    int kind, firstX;
  } cases[] = {{{}, 1, 4}, {{1}, 2, 283}, {{1, 2}, 3, 4}, {{1, 2, 3}, 4, 302}};
  // With lanes 1 to 3 busy, the target enters in lane 4 and already stands at 302 when its first
  // frame ends.
  for (const auto& c : cases) {
    state = RoundState{};
    display.ClearScreen();
    for (int lane : c.busy) BusyLanes({lane});
    EveryDrawWins();
    StartCountdown(platform, state);
    ASSERT_TRUE(PlayFrame(platform, sprites, gun, state));
    EXPECT_EQ(state.slots[10].kind, c.kind);
    EXPECT_EQ(state.slots[10].x, c.firstX);
    const KindRow& info = KindOf(c.kind);
    // Even places show frameA and odd ones frameB, so 283 shows frameB. Looking for the other
    // picture proves that no second one was left behind.
    const int shown = c.firstX % 2 == 0 ? info.frameA : info.frameB;
    const int other = c.firstX % 2 == 0 ? info.frameB : info.frameA;
    EXPECT_EQ(FindOnRow(display, info.rowY, ColourOf(shown)), c.firstX);
    EXPECT_EQ(FindOnRow(display, info.rowY, ColourOf(other)), -1) << "the spawn frame is erased";
  }
}

TEST_F(FrameTest, TheDecorationChangesEveryTenFramesFromWhereTheCounterStands) {
  state.decorationPhase = 1;
  state.decorationCounter = 7;  // carried over from an earlier round
  std::vector<std::int16_t> shown;
  for (int frame = 0; frame < 24; ++frame) {
    AnimateDecoration(display, sprites, state);
    // The same sprite is expected at x 82 and at x 227, with the colour telling the two phases
    // apart. Exactly one phase may be showing.
    const bool plus = FindOnRow(display, 87, ColourOf(4689)) == 82;
    const bool minus = FindOnRow(display, 87, ColourOf(4779)) == 82;
    EXPECT_NE(plus, minus);
    EXPECT_EQ(display.Pixel(227, 87), plus ? ColourOf(4689) : ColourOf(4779));
    shown.push_back(plus ? 1 : -1);
  }
  std::vector<std::int16_t> expected;
  // From 7 the counter has three frames to go, then two full runs of ten, then one frame of the
  // next run: 24 in all.
  for (int i = 0; i < 3; ++i) expected.push_back(1);
  for (int i = 0; i < 10; ++i) expected.push_back(-1);
  for (int i = 0; i < 10; ++i) expected.push_back(1);
  expected.push_back(-1);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(state.decorationCounter, 1);
}

TEST_F(FrameTest, TheFrameWaitHandlesEveryKeyUntilTheNextTick) {
  StartCountdown(platform, state);
  state.topSpawnThreshold = 0;
  state.groundSpawnThreshold = 0;
  // The keys fall within 3 milliseconds, far less than the roughly 55 milliseconds of a tick, so
  // they belong to one frame.
  const std::int64_t t = Now();
  // Gun keys mixed with keys the round does not use, all in one frame.
  PressAt(t + 1000, HostKey::Left);
  PressAt(t + 1000, HostKey::Character, U'q');
  PressAt(t + 1000, HostKey::Left);
  PressAt(t + 2000, HostKey::Up);
  PressAt(t + 2000, HostKey::Enter);
  PressAt(t + 3000, HostKey::Right);
  ASSERT_TRUE(PlayFrame(platform, sprites, gun, state));
  EXPECT_EQ(state.gunPosition, 3);
  EXPECT_EQ(state.shots, 0);
  EXPECT_TRUE(machine.PollKey().empty());
  EXPECT_LE(Now() - t, kTickMicros + 1);
  EXPECT_NE(display.RowText(1).find("Point :  0"), std::string::npos);
}

TEST_F(FrameTest, AShotEndsTheFrame) {
  StartCountdown(platform, state);
  state.topSpawnThreshold = 0;
  state.groundSpawnThreshold = 0;
  // Starting right after a tick keeps both key presses inside the same tick, so the flash ends at
  // start + 1.
  machine.WaitOneTick();  // at the start of a tick
  const std::uint32_t start = machine.Clock().Ticks(Now());
  PressAt(Now() + 1000, HostKey::Character, U' ');
  PressAt(Now() + 2000, HostKey::Left);  // arrives during the flash: left for the next frame
  ASSERT_TRUE(PlayFrame(platform, sprites, gun, state));
  EXPECT_EQ(state.shots, 1);
  EXPECT_EQ(machine.Clock().Ticks(Now()), start + 1);
  EXPECT_EQ(state.gunPosition, 4);
  ASSERT_TRUE(PlayFrame(platform, sprites, gun, state));
  EXPECT_EQ(state.frameStartTick, static_cast<std::uint16_t>(start + 1)) << "the next frame starts at once";
  // The left key waited in the buffer during the flash, and it is this second frame that turns the
  // gun from 4 to 3.
  EXPECT_EQ(state.gunPosition, 3);
}

TEST_F(FrameTest, TheFrameWaitEndsWhenTheTickCountWraps) {
  state.topSpawnThreshold = 0;
  state.groundSpawnThreshold = 0;
  machine.SetTimeOfDay("00:59:59");  // tick 65521 or so
  StartCountdown(platform, state);
  while ((machine.Clock().Ticks(Now()) & 0xFFFF) != 0xFFFF) machine.WaitOneTick();
  ASSERT_TRUE(PlayFrame(platform, sprites, gun, state));
  EXPECT_EQ(state.frameStartTick, 0xFFFF);
  EXPECT_EQ(machine.Clock().Ticks(Now()) & 0xFFFF, 0u);
}

// ---------------------------------------------------------------------------
// Whole rounds.

struct RoundOutcome {
  // The comparison covers the end time and the screen hash as well as the counters, so equal
  // outcomes mean the same result at the same moment with the same picture.
  std::int16_t score = 0, hits = 0, shots = 0, runRating = 0, remaining = 0, caught = 0;
  std::int64_t endMicros = 0;
  std::uint64_t screenHash = 0;
  friend bool operator==(const RoundOutcome&, const RoundOutcome&) = default;
};

// Lets a failed comparison print readable numbers. The screen hash is left out, so two outcomes
// that differ just in their picture print alike.
std::ostream& operator<<(std::ostream& os, const RoundOutcome& o) {
  return os << "score " << o.score << " hits " << o.hits << " shots " << o.shots << " rating " << o.runRating
            << " remaining " << o.remaining << " caught " << o.caught << " end " << o.endMicros;
}

std::uint64_t ScreenHash(const Display& display) {
  std::uint64_t h = 1469598103934665603ULL;
  // The result depends on the order of the pixels as well as on their values. Overflow is
  // intended: unsigned arithmetic wraps modulo 2 to the 64th.
  for (std::uint8_t b : display.Pixels256()) h = (h ^ b) * 1099511628211ULL;
  return h;
}

// Keys the round does not use, in bursts larger than the keyboard buffer.
void ScheduleJunk(ScriptedHost& host, std::int64_t from, std::int64_t to) {
  const HostKey keys[] = {HostKey::Up,   HostKey::Down,      HostKey::Escape, HostKey::Tab,     HostKey::F1,
                          HostKey::Home, HostKey::Backspace, HostKey::Enter,  HostKey::PageDown};
  // The counter runs on through the bursts, so a burst does not begin with the same key as the one
  // before it.
  int n = 0;
  for (std::int64_t t = from; t < to; t += 7300000) {
    // The 20 keys of a burst arrive at one instant. Neither the blank nor the left and right
    // arrows are among them, as those would move or fire the gun.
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
  WholeRoundTest() {
    BuildSprites(sprites);
    FillGun(gun);
    // EXPECT is used because the fatal ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(WriteRoundFiles(folder.Path(), sprites, TestPalette()));
  }

  // One machine with its own clock, screen and state. The order of the members matters: they are
  // built from top to bottom, and the machine and the platform refer to those above them.
  struct Run {
    ScriptedHost host{CivilDate{1997, 3, 5}, 12, 0, 0};
    Display display;
    Machine machine{host, display};
    Platform platform;
    SpriteStore store{};
    RoundState state{};
    explicit Run(const std::filesystem::path& folder) : platform{machine, display, folder} {
      host.SetTimeLimit(400LL * 1000000);
      display.SetScreenMode(DisplayMode::GraphicsMode256);  // as the title leaves it
    }
    RoundOutcome Outcome() const {
      // The end time is the host's clock at the moment of the call, so take the outcome right
      // after PlayRound returns.
      return {state.score,  state.hits, state.shots,        state.runRating, state.remainingSeconds,
              state.caught, host.Now(), ScreenHash(display)};
    }
  };

  // Builds a new Run for each call, so rounds start from the same clock, screen and state and
  // share nothing but the files and the gun table.
  RoundOutcome PlayOne(ScriptedPlayerOptions options, bool junk = false) {
    Run run(folder.Path());
    ScriptedPlayer player(run.host, run.state, options);
    // From 5 to 170 seconds in steps of 7.3 gives 23 bursts. The last comes at 165.6 seconds,
    // before a full round is over, so no unused Enter can answer the wait at its end.
    if (junk) ScheduleJunk(run.host, 5000000, 170000000);
    PlayRound(run.platform, run.store, gun, run.state);
    return run.Outcome();
  }

  TempFolder folder;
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
    const bool loading = run.display.RowText(11).find("Loading") != std::string::npos;
    // The agent can be called several times within a frame, so a frame is noted when its start
    // tick differs from the last one noted.
    if (!loading && (frames.empty() || frames.back() != run.state.frameStartTick))
      frames.push_back(run.state.frameStartTick);
    player.Act(now);
  });
  PlayRound(run.platform, run.store, gun, run.state);

  // 180 s at 1193182 / 65536 ticks per second, counted from the whole second in
  // which the round started: the second of loading before it leaves the round
  // up to one second (18 frames) shorter.
  ASSERT_GE(frames.size(), 3276u - 19u);
  // 180 seconds at about 18.2065 ticks per second are about 3277 ticks, so the upper bound leaves
  // room for a frame or two more.
  EXPECT_LE(frames.size(), 3279u);
  int lost = 0;
  // The difference is cut to 16 bits, so a step from 0xFFFF to 0 still counts as one tick.
  for (std::size_t i = 1; i < frames.size(); ++i) lost += static_cast<std::uint16_t>(frames[i] - frames[i - 1]) != 1;
  EXPECT_EQ(lost, 0);

  // The host starts at 12:00:00, which is 43200 seconds after midnight.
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
  // A ground hit nets 5 - 2 = 3 points, so the total must be more than ground hits alone would
  // bring.
  EXPECT_GT(run.state.score, 3 * run.state.shots);
  // The thresholds have moved during the round: one that ends early, as in the test of a ground
  // target at the gun, still has 60 and 10. In thousandths, 70 lets about 7 in 100 draws win.
  EXPECT_EQ(run.state.topSpawnThreshold, 15);
  EXPECT_EQ(run.state.groundSpawnThreshold, 70);
  const std::string pointText = "Point : " + PrintedInteger(run.state.score);
  EXPECT_EQ(run.display.RowText(1).substr(5, pointText.size()), pointText);
}

TEST_F(WholeRoundTest, TheSceneStandsAtItsPlacesAndTheTextIsInColour120) {
  Run run(folder.Path());
  ScriptedPlayerOptions options;
  // Ground targets are left alone, so one reaches the gun and the round ends early. The first
  // picture is all this test needs.
  options.shootGround = false;
  ScriptedPlayer player(run.host, run.state, options);
  // The screen at the first frame wait, once the countdown shows.
  std::vector<std::uint8_t> first;
  run.host.SetAgent([&](std::int64_t now) {
    const auto pixels = run.display.Pixels256();
    // Keeps the first picture that shows the countdown; later calls find the buffer filled and
    // leave it alone.
    if (first.empty() && run.display.RowText(1).find("Tid:") != std::string::npos)
      first.assign(pixels.begin(), pixels.end());
    player.Act(now);
  });
  PlayRound(run.platform, run.store, gun, run.state);
  ASSERT_EQ(first.size(), 64000u);
  // The picture is stored row by row, 320 pixels to a row, which makes 64000 for 200 rows.
  const auto at = [&](int x, int y) { return first[static_cast<std::size_t>(y * 320 + x)]; };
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
    // The booths and the lights appear twice on their row, so the search starts 20 pixels before
    // the expected place: at 169 for the right booth, past the left one. The ground strip at 0
    // starts at 0 to avoid a negative index.
    EXPECT_EQ(firstOnRow(p.y, p.sprite, p.x == 0 ? 0 : p.x - 20), p.x) << p.what;
    // A pixel of another colour right above shows that y is the top row of the sprite and not a
    // row inside it.
    if (p.y > 0) {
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
  // A blank status line would pass the colour check, so a minimum of lit pixels is asked for as
  // well.
  EXPECT_GT(lit, 100);
}

TEST_F(WholeRoundTest, TheSameScriptPlaysTheSameRoundTwice) {
  const RoundOutcome first = PlayOne({});
  const RoundOutcome second = PlayOne({});
  EXPECT_EQ(first, second);
  ScriptedPlayerOptions missing;
  // With some shots sent astray, the repeat is also checked for a round in which hits and shots
  // differ.
  missing.missEvery = 4;
  const RoundOutcome third = PlayOne(missing);
  EXPECT_EQ(third, PlayOne(missing));
  EXPECT_LT(third.hits, third.shots);
}

TEST_F(WholeRoundTest, BurstsOfUnusedKeysChangeNothing) {
  const RoundOutcome clean = PlayOne({});
  const RoundOutcome junk = PlayOne({}, true);
  // The values are compared one by one, leaving out the end time and the screen hash.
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
  // More than 150 of the 180 seconds remain, so the catch comes within the first 30.
  EXPECT_GT(run.state.remainingSeconds, 150);
  EXPECT_EQ(run.state.topSpawnThreshold, 60);
  EXPECT_EQ(run.state.groundSpawnThreshold, 10);
  EXPECT_GE(player.EntersPressed(), 1);
  // The catch limits of the rules, per gun position: kind 3 above the first, kind 4 below the second.
  constexpr int kLimits[8][2] = {{0, 0},     {121, 163}, {138, 167}, {138, 165},
                                 {136, 167}, {141, 167}, {141, 171}, {145, 186}};
  // Counts the targets that have reached the gun at its final position. At position 4 that is kind
  // 3 beyond 136 or kind 4 below 167; a target in its hit animation does not count.
  int atTheGun = 0;
  for (std::size_t i = 1; i <= 10; ++i) {
    const TargetSlot& s = run.state.slots[i];
    const int* limit = kLimits[run.state.gunPosition];
    atTheGun += s.hitState == 0 && ((s.kind == 3 && s.x > limit[0]) || (s.kind == 4 && s.x < limit[1]));
  }
  // One Enter is expected for each target at the gun, so two arriving together need two.
  EXPECT_EQ(atTheGun, player.EntersPressed());
  const RoundOutcome first = run.Outcome();

  // The results stage leaves the text screen; the next round starts from scratch.
  run.display.SetScreenMode(DisplayMode::GraphicsMode16);
  run.display.SetScreenMode(DisplayMode::TextMode);
  // The second round goes on with the same host, whose limit of 400 seconds covers both rounds. If
  // the script runs out, the state is printed to show where the round got stuck.
  try {
    PlayRound(run.platform, run.store, gun, run.state);
  } catch (const ScriptExhausted& e) {
    FAIL() << "exhausted at " << e.micros << " caught " << run.state.caught << " rem " << run.state.remainingSeconds
           << " enters " << player.EntersPressed() << " frame " << run.state.frameStartTick;
  }
  // The clock runs on between the rounds, so the outcomes differ at least in their end time.
  EXPECT_NE(run.Outcome(), first);
  EXPECT_EQ(run.state.caught, 1);
}

// The palette file sets entries 0-199 and leaves 200-255 (value -1).
std::vector<std::string> PartialPalette() {
  std::vector<std::string> items = TestPalette();
  // The items are replaced and not removed. A list that is too short ends the run with an error,
  // as the test of the cut loading screen shows.
  for (std::size_t i = 200; i < 256; ++i) items[i] = "-1";
  return items;
}

TEST_F(WholeRoundTest, TheFirstRoundKeepsTheTitleColoursThatItsPaletteLeaves) {
  // Writes over the files from the constructor, so the runs below load this palette.
  ASSERT_TRUE(WriteRoundFiles(folder.Path(), sprites, PartialPalette()));
  for (bool firstRound : {true, false}) {
    SCOPED_TRACE(firstRound ? "first round" : "later round");
    Run run(folder.Path());
    const Rgb6 title{1, 2, 3};
    // The colour is packed with red lowest, then green times 256 and blue times 65536, which gives
    // the entry {1, 2, 3}.
    for (int i = 0; i < 256; ++i) run.display.SetPaletteEntry(i, 1 + 2 * 256 + 3 * 65536);
    if (!firstRound) {
      // Going through other screen modes loses the title's colours. A later round therefore finds
      // the default palette in the entries its file leaves alone.
      run.display.SetScreenMode(DisplayMode::GraphicsMode16);
      run.display.SetScreenMode(DisplayMode::TextMode);
    }
    ScriptedPlayerOptions options;
    options.shootGround = false;
    ScriptedPlayer player(run.host, run.state, options);
    PlayRound(run.platform, run.store, gun, run.state);
    EXPECT_EQ(run.display.Mode(), DisplayMode::GraphicsMode256);
    EXPECT_EQ(run.display.PaletteEntry(5), (Rgb6{5, 35, 1})) << "set from the file";
    for (int i = 200; i < 256; ++i)
      EXPECT_EQ(run.display.PaletteEntry(i), firstRound ? title : DefaultPalette()[static_cast<std::size_t>(i)]) << i;
  }
}

TEST_F(WholeRoundTest, ALoadingScreenCutShortShowsItsLinesAndTheColoursNotYetSet) {
  std::vector<std::string> items = TestPalette();
  // Entries 0 to 99 can be set; reading the next one runs past the end of the file.
  items.resize(100);
  ASSERT_TRUE(WriteRoundFiles(folder.Path(), sprites, items));
  Run run(folder.Path());
  for (int i = 0; i < 256; ++i) run.display.SetPaletteEntry(i, 1 + 2 * 256 + 3 * 65536);
  try {
    PlayRound(run.platform, run.store, gun, run.state);
    // Reached only if PlayRound returns without the expected error.
    FAIL() << "a short palette file ends the run";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number, error::kInputPastEnd);
  }
  EXPECT_EQ(run.display.RowText(11).substr(15, 7), "Loading");
  EXPECT_EQ(run.display.RowText(13).substr(1, 37), "Vostek (c) 1997 TZR Products, vent...");
  EXPECT_EQ(run.display.Foreground(), 99) << "the lines were last painted in the last colour set";
  EXPECT_EQ(run.display.PaletteEntry(99), (Rgb6{35, 53, 7}));
  // Entries that were not reached still hold the title's colour set above.
  for (int i = 100; i < 256; ++i) EXPECT_EQ(run.display.PaletteEntry(i), (Rgb6{1, 2, 3})) << i;
  EXPECT_EQ(run.state.savedClock, 12 * 3600) << "the clock was saved first";
}

TEST(CreditsLineTest, HasThirtySevenCharactersEndingInThreeDots) {
  // The loading screen test reads this many characters from row 13, starting at the second column.
  EXPECT_EQ(kCreditsLine.size(), 37u);
  EXPECT_TRUE(kCreditsLine.ends_with("..."));
}

}  // namespace
}  // namespace vostek::test
