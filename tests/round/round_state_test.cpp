// The round-start reset: what starts again and what carries over.
#include "round/round_state.h"

#include <gtest/gtest.h>

#include "tests/round/round_fixture.h"

namespace vostek {
namespace {

// Fills a RoundState with values that differ from the starting ones, resets it and checks both the
// fields that start again and those that must survive. The second test compares the game's target
// table, field by field, with the fixture's separate copy of the rules.
TEST(RoundStateTest, ResetStartsTheRoundAgainAndKeepsWhatCarriesOver) {
  RoundState s;
  s.gunPosition = 7;
  s.score = -40;
  s.hits = 3;
  s.shots = 9;
  s.runRating = kEscaped;
  s.caught = 1;
  s.topSpawnThreshold = 15;
  s.groundSpawnThreshold = 70;
  s.decorationPhase = -1;
  s.decorationCounter = 6;
  // Slots are numbered from 1 to 10, and each gets its own x, so a slot the reset misses shows up.
  for (std::size_t i = 1; i <= 10; ++i) s.slots[i] = TargetSlot{static_cast<std::int16_t>(100 + i), 2, 3};
  s.savedClock = 43210;
  s.roundStartSecond = 12;
  s.remainingSeconds = -1;
  s.lastShownSeconds = -1;

  ResetRoundState(s);

  EXPECT_EQ(s.gunPosition, 4);
  EXPECT_EQ(s.score, 0);
  EXPECT_EQ(s.hits, 0);
  EXPECT_EQ(s.shots, 0);
  EXPECT_EQ(s.runRating, kClean);
  EXPECT_EQ(s.caught, 0);
  EXPECT_EQ(s.topSpawnThreshold, 60);
  EXPECT_EQ(s.groundSpawnThreshold, 10);
  EXPECT_EQ(s.decorationPhase, 1);
  for (std::size_t i = 1; i <= 10; ++i) {
    EXPECT_EQ(s.slots[i].x, 0);
    EXPECT_EQ(s.slots[i].kind, 0);
    EXPECT_EQ(s.slots[i].hitState, 0);
  }
  // Carried over.
  EXPECT_EQ(s.decorationCounter, 6);
  // RestoreClock adds the elapsed time to this value, so clearing it here would lose the time of
  // day.
  EXPECT_EQ(s.savedClock, 43210);
  EXPECT_EQ(s.lastShownSeconds, -1);
  EXPECT_EQ(s.remainingSeconds, -1);
}

TEST(RoundStateTest, TheKindTableIsTheOneOfTheRules) {
  // Kinds start at 1; row 0 of the rules' table is only a filler that lets the kind number serve
  // as index.
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const TargetKindInfo& info = kTargetKinds[static_cast<std::size_t>(k)];
    const test::KindRow& rule = test::KindOf(k);
    EXPECT_EQ(NumberOf(info.kind), rule.kind);
    EXPECT_EQ(info.rowY, rule.rowY);
    EXPECT_EQ(info.startX, rule.startX);
    EXPECT_EQ(info.step, rule.step);
    EXPECT_EQ(info.frameA, rule.frameA);
    EXPECT_EQ(info.frameB, rule.frameB);
    EXPECT_EQ(info.spawnSprite, rule.spawnSprite);
    EXPECT_EQ(info.hitSprite, rule.hitSprite);
    // Both lane bounds are inclusive: for kind 1, 1 <= x < 40 is stored as 1 and 39.
    EXPECT_EQ(info.laneLow, rule.laneLow);
    EXPECT_EQ(info.laneHigh, rule.laneHigh);
    // The rules' rows have no such field, so the expected value comes from the kind number.
    EXPECT_EQ(info.upper, k <= 2) << "kinds 1 and 2 use the upper threshold";
  }
}

}  // namespace
}  // namespace vostek
