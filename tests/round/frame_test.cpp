// The round's frame loop: target entry and its tie-breaks, the lanes' windows,
// the decoration, and the frame wait with its keys and the tick count's wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/fatal_error.h"
#include "round/gun.h"
#include "round/play_round.h"
#include "round/round_clock.h"
#include "round/targets.h"
#include "tests/round/round_fixture.h"

namespace vostek::test {
namespace {

// These tests run single steps of the round on a scripted machine: letting a target enter,
// animating the decoration, and playing one whole frame. Tests plant targets in the state's slots
// and set the spawn thresholds, so that a known lane draws and wins or nothing enters. Results are
// read from the slots, from the colours on screen and from the state of the random generator.
// Expected random states must be worked out before the call under test, because that call moves
// the generator on. The clock is the host's scripted one, so frame lengths can be checked in
// ticks.
class FrameTest : public RoundFixture {
 protected:
  FrameTest() {
    EnterGraphics();
    display.SetForeground(120);
    host.SetTimeLimit(600 * kSecond);
    machine.SetTimeOfDay("00:00:00");
  }
  // Writes the slot without painting anything, so a planted target is not on screen. The arguments
  // give kind before x, while TargetSlot takes x first.
  void Put(int slot, int kind, int x, int hitState = 0) {
    state.slots[static_cast<std::size_t>(slot)] =
        TargetSlot{static_cast<std::int16_t>(x), static_cast<std::int16_t>(kind), static_cast<std::int16_t>(hitState)};
  }
  // The random state after `draws` spawn draws made now.
  std::uint32_t AfterDraws(int draws) {
    // A copy is advanced here, so the prediction leaves the machine's own generator where it was.
    RandomGenerator g = machine.Random();
    for (int i = 0; i < draws; ++i) {
      // A draw is preceded by a reseed from the time of day, so the prediction holds only while
      // the clock reads the same as at the real draw.
      g.Randomize(machine.TimeOfDay());
      g.NextRandom();
    }
    return g.state;
  }
  std::int32_t NextDraw() {
    RandomGenerator g = machine.Random();
    g.Randomize(machine.TimeOfDay());
    // Scales the draw to thousandths, the unit of the spawn thresholds: 0.0154 becomes 15.
    return RoundHalfEven(g.NextRandom() * 1000.0f);
  }
  void Enter() { LetOneTargetEnter(platform, sprites, state); }
  void EveryDrawWins() {
    // A draw wins when it is below the threshold, and 1001 lies above a draw of 1000 thousandths.
    state.topSpawnThreshold = 1001;
    state.groundSpawnThreshold = 1001;
  }
  // A target in each lane's window, in slots 1 to 4 (0 = that lane stays free).
  void BusyLanes(std::initializer_list<int> lanes) {
    // These places lie inside the lane windows 1 to 39, 248 to 320, 1 to 24 and 281 to 305. Slot,
    // kind and lane share one number here.
    const int inLane[5] = {0, 20, 300, 10, 300};
    for (int lane : lanes) Put(lane, lane, inLane[lane]);
  }
};

TEST_F(FrameTest, ANewTargetTakesTheHighestNumberedFreeSlot) {
  // Kind 1 at x 100 is outside its lane's window, so lane 1 stays free although eight slots are
  // taken.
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
  // The first free lane draws and wins, so a case has one draw at most. With lanes 1 and 3 busy,
  // lane 2 gets the target and lane 4 is not asked.
  const struct {
    std::vector<int> busy;
    int entersKind;  // 0: none
    int draws;
  } cases[] = {{{}, 1, 1},           {{1}, 2, 1},    {{1, 2}, 3, 1}, {{1, 2, 3}, 4, 1},
               {{1, 2, 3, 4}, 0, 0}, {{2, 4}, 1, 1}, {{1, 3}, 2, 1}};
  for (const auto& c : cases) {
    state = RoundState{};
    display.ClearScreen();
    for (int lane : c.busy) BusyLanes({lane});
    EveryDrawWins();
    const std::uint32_t expected = AfterDraws(c.draws);
    Enter();
    int entered = 0;
    // Slots 1 to 4 may hold the planted targets, so the search for a newcomer starts at 5.
    for (std::size_t i = 5; i <= 10; ++i) {
      if (state.slots[i].kind != 0) {
        ++entered;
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
  state.topSpawnThreshold = 0;
  state.groundSpawnThreshold = 0;
  const std::uint32_t expected = AfterDraws(4);
  Enter();
  EXPECT_EQ(machine.Random().state, expected);
  for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(state.slots[i].kind, 0);
}

TEST_F(FrameTest, WithEverySlotTakenNothingIsDrawn) {
  // Kind 2 at 150 is left of its window, which starts at 248. The lanes are therefore free, and it
  // is the lack of a slot that stops the draws.
  for (int i = 1; i <= 10; ++i) Put(i, 2, 150);
  EveryDrawWins();
  const std::uint32_t before = machine.Random().state;
  Enter();
  EXPECT_EQ(machine.Random().state, before);
  for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(state.slots[i].x, 150);
}

TEST_F(FrameTest, ATargetEntersOnlyWhenItsDrawIsBelowTheThreshold) {
  BusyLanes({2, 3, 4});  // only lane 1 draws
  // The prediction and the real draw start from the same state and time, so Enter draws exactly w.
  // A threshold of w must fail and w + 1 must succeed.
  const std::int32_t w = NextDraw();
  state.topSpawnThreshold = static_cast<std::int16_t>(w);
  Enter();
  EXPECT_EQ(state.slots[10].kind, 0) << "w " << w << " is not below itself";
  machine.Random().state = 0x050000;
  const std::int32_t w2 = NextDraw();
  state.topSpawnThreshold = static_cast<std::int16_t>(w2 + 1);
  Enter();
  EXPECT_EQ(state.slots[10].kind, 1);
}

TEST_F(FrameTest, LaneWindowsKeepTheirLaneBusyAlsoDuringTheHitAnimation) {
  // Both ends of a window belong to it: kind 1 blocks its lane at 1 and 39 but not at 40. A
  // nonzero hitState does not free the lane.
  const struct {
    int kind, x, hitState;
    bool busy;
  } cases[] = {{1, 1, 0, true},   {1, 39, 0, true},  {1, 40, 0, false},  {1, 20, 3, true},
               {2, 248, 0, true}, {2, 320, 0, true}, {2, 247, 0, false}, {2, 286, 5, true},
               {3, 1, 0, true},   {3, 24, 0, true},  {3, 25, 0, false},  {3, 10, 1, true},
               {4, 281, 0, true}, {4, 305, 0, true}, {4, 280, 0, false}, {4, 290, 2, true}};
  for (const auto& c : cases) {
    state = RoundState{};
    state.topSpawnThreshold = 0;
    state.groundSpawnThreshold = 0;
    // The same slot serves the four kinds, so the busy lane must follow from the kind and not from
    // the slot number.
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
  // The x values include the first move: kind 1 starts at 1 and stands at 4 after the frame.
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
    // The parity of x picks the picture: 4 and 302 are even and show frameA, 283 is odd and shows
    // frameB.
    const int shown = c.firstX % 2 == 0 ? info.frameA : info.frameB;
    const int other = c.firstX % 2 == 0 ? info.frameB : info.frameA;
    EXPECT_EQ(FindOnRow(display, info.rowY, ColourOf(shown)), c.firstX);
    EXPECT_EQ(FindOnRow(display, info.rowY, ColourOf(other)), -1) << "the spawn frame is erased";
  }
}

TEST_F(FrameTest, TheDecorationChangesEveryTenFramesFromWhereTheCounterStands) {
  // Starting at 7, the counter allows three more frames before the first change. The 24 frames are
  // then 3 + 10 + 10 + 1, and the counter ends at 1.
  state.decorationPhase = 1;
  state.decorationCounter = 7;  // carried over from an earlier round
  std::vector<std::int16_t> shown;
  for (int frame = 0; frame < 24; ++frame) {
    AnimateDecoration(display, sprites, state);
    const bool plus = FindOnRow(display, 87, ColourOf(4689)) == 82;
    const bool minus = FindOnRow(display, 87, ColourOf(4779)) == 82;
    EXPECT_NE(plus, minus);
    EXPECT_EQ(display.Pixel(227, 87), plus ? ColourOf(4689) : ColourOf(4779));
    shown.push_back(plus ? 1 : -1);
  }
  std::vector<std::int16_t> expected;
  expected.reserve(24);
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
  const std::int64_t t = Now();
  // Gun keys mixed with keys the round does not use, all in one frame.
  PressAt(t + 1000, HostKey::Left);
  PressAt(t + 1000, HostKey::Character, U'q');
  PressAt(t + 1000, HostKey::Left);
  PressAt(t + 2000, HostKey::Up);
  PressAt(t + 2000, HostKey::Enter);
  PressAt(t + 3000, HostKey::Right);
  ASSERT_TRUE(PlayFrame(platform, sprites, gun, state));
  // The gun starts at 4 and goes 3, 2, 3. The three keys that are not gun keys are taken from the
  // buffer without effect.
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
  machine.WaitOneTick();  // at the start of a tick
  const std::uint32_t start = machine.Clock().Ticks(Now());
  PressAt(Now() + 1000, HostKey::Character, U' ');
  PressAt(Now() + 2000, HostKey::Left);  // arrives during the flash: left for the next frame
  ASSERT_TRUE(PlayFrame(platform, sprites, gun, state));
  EXPECT_EQ(state.shots, 1);
  // The flash itself lasts until the next tick and the frame ends with it, without waiting for a
  // further tick.
  EXPECT_EQ(machine.Clock().Ticks(Now()), start + 1);
  EXPECT_EQ(state.gunPosition, 4);
  ASSERT_TRUE(PlayFrame(platform, sprites, gun, state));
  EXPECT_EQ(state.frameStartTick, static_cast<std::uint16_t>(start + 1)) << "the next frame starts at once";
  EXPECT_EQ(state.gunPosition, 3);
}

TEST_F(FrameTest, TheFrameWaitEndsWhenTheTickCountWraps) {
  state.topSpawnThreshold = 0;
  state.groundSpawnThreshold = 0;
  // 65536 ticks take about 3599.6 seconds, so starting a second before the hour leaves the loop
  // below only a few ticks to wait.
  machine.SetTimeOfDay("00:59:59");  // tick 65521 or so
  StartCountdown(platform, state);
  while ((machine.Clock().Ticks(Now()) & 0xFFFF) != 0xFFFF) machine.WaitOneTick();
  ASSERT_TRUE(PlayFrame(platform, sprites, gun, state));
  EXPECT_EQ(state.frameStartTick, 0xFFFF);
  // The new count, 0, is smaller than the frame's start, 0xFFFF. A wait for a larger count would
  // not end here.
  EXPECT_EQ(machine.Clock().Ticks(Now()) & 0xFFFF, 0u);
}

}  // namespace
}  // namespace vostek::test
