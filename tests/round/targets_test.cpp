// UpdateTarget: walking paths and frames, escapes, middle marks, the gun test with
// its wait for Enter, and the hit animation.
#include "round/targets.h"

#include <gtest/gtest.h>

#include <vector>

#include "round/play_round.h"
#include "tests/round/round_fixture.h"

namespace vostek::test {
namespace {

class TargetTest : public RoundFixture {
 protected:
  TargetTest() {
    EnterGraphics();
    host.SetTimeLimit(60 * kSecond);
  }

  // Puts a walking target into slot 1 with the frame of its x on screen.
  TargetSlot& Place(int kind, int x, int hitState = 0) {
    TargetSlot& slot = state.slots[1];
    slot =
        TargetSlot{static_cast<std::int16_t>(x), static_cast<std::int16_t>(kind), static_cast<std::int16_t>(hitState)};
    const KindRow& info = KindOf(kind);
    DrawSprite(display, x, info.rowY, sprites, x % 2 == 0 ? info.frameA : info.frameB, DrawAction::Copy);
    return slot;
  }
  // The game's own row, handed to UpdateTarget as the frame loop hands it; what a
  // test expects comes from KindOf.
  static const TargetKindInfo& Info(int kind) { return kTargetKinds[static_cast<std::size_t>(kind)]; }
  void Update(TargetSlot& slot) { UpdateTarget(platform, sprites, slot, Info(slot.kind), state); }

  // Where each walking frame of `kind` shows on its row (-1 when it does not).
  std::pair<int, int> FramesOnScreen(int kind) const {
    const KindRow& info = KindOf(kind);
    return {FindOnRow(display, info.rowY, ColourOf(info.frameA)), FindOnRow(display, info.rowY, ColourOf(info.frameB))};
  }
};

struct PathCase {
  const char* name;
  int kind;
  int firstDrawn, lastDrawn;  // x of the first and last update that leaves it on screen
  int firstPastMiddle;        // x at which RunRating first becomes 1
};

class PathTest : public TargetTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathTest, WalksItsWholeRowWithAlternatingFramesAndEscapes) {
  const PathCase& c = GetParam();
  const KindRow& info = KindOf(c.kind);
  TargetSlot& slot = Place(c.kind, info.startX);

  std::vector<int> drawn;
  int pastMiddleAt = -1;
  while (slot.kind != 0) {
    Update(slot);
    if (slot.kind == 0) break;
    drawn.push_back(slot.x);
    const auto [a, b] = FramesOnScreen(c.kind);
    if (slot.x % 2 == 0) {
      EXPECT_EQ(a, slot.x) << "frame A on even x";
      EXPECT_EQ(b, -1) << "the old frame is erased";
    } else {
      EXPECT_EQ(b, slot.x) << "frame B on odd x";
      EXPECT_EQ(a, -1) << "the old frame is erased";
    }
    if (pastMiddleAt < 0 && state.runRating == kPassedMiddle) pastMiddleAt = slot.x;
  }

  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), c.firstDrawn);
  EXPECT_EQ(drawn.back(), c.lastDrawn);
  for (std::size_t i = 1; i < drawn.size(); ++i) EXPECT_EQ(drawn[i] - drawn[i - 1], info.step);
  EXPECT_EQ(pastMiddleAt, c.firstPastMiddle);
  // The escape: freed, nothing left on screen, 10 points and RunRating 2.
  EXPECT_EQ(slot.x, 0);
  EXPECT_EQ(slot.hitState, 0);
  EXPECT_EQ(FramesOnScreen(c.kind), std::make_pair(-1, -1));
  EXPECT_EQ(state.score, -10);
  EXPECT_EQ(state.runRating, kEscaped);
}

INSTANTIATE_TEST_SUITE_P(UpperKinds, PathTest,
                         ::testing::Values(PathCase{"TopRowLeftToRight", 1, 4, 283, 178},
                                           PathCase{"SecondRowRightToLeft", 2, 283, 4, 109}),
                         [](const auto& param) { return std::string(param.param.name); });

struct EscapeCase {
  int kind, x;
  std::int16_t ratingBefore, scoreBefore;
};

TEST_F(TargetTest, EscapeAlwaysCostsTenPointsAndSetsRunRatingTwo) {
  const EscapeCase cases[] = {
      {1, 283, kClean, 0}, {1, 283, kPassedMiddle, 5}, {2, 4, kClean, -3}, {2, 4, kEscaped, 100}};
  for (const EscapeCase& c : cases) {
    state.runRating = c.ratingBefore;
    state.score = c.scoreBefore;
    TargetSlot& slot = Place(c.kind, c.x);
    Update(slot);
    EXPECT_EQ(slot.kind, 0);
    EXPECT_EQ(state.score, c.scoreBefore - 10);
    EXPECT_EQ(state.runRating, kEscaped);
  }
}

TEST_F(TargetTest, PassingTheMiddleNeverLowersRunRating) {
  state.runRating = kEscaped;
  TargetSlot& slot = Place(1, 175);
  Update(slot);
  EXPECT_EQ(slot.x, 178);
  EXPECT_EQ(state.runRating, kEscaped);
}

struct CatchCase {
  int position;
  int kind;
  int x;  // before the step
  bool caught;
};

// The catch limits as the game's rules give them: per gun position, a kind-3
// target has reached the gun when its x is above the first, a kind-4 target when
// its x is below the second.
constexpr int kLimits[8][2] = {{0, 0},     {121, 163}, {138, 167}, {138, 165},
                               {136, 167}, {141, 167}, {141, 171}, {145, 186}};

TEST_F(TargetTest, GroundTargetsReachTheGunBeyondTheLimitOfEachPosition) {
  std::vector<CatchCase> cases;
  for (int p = 1; p <= 7; ++p) {
    const int above = kLimits[p][0], below = kLimits[p][1];
    cases.push_back({p, 3, above - 3, false});  // steps onto the limit
    cases.push_back({p, 3, above - 2, true});   // steps one past it
    cases.push_back({p, 4, below + 3, false});
    cases.push_back({p, 4, below + 2, true});
  }
  for (const CatchCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << " kind " << c.kind << " x " << c.x);
    display.ClearScreen();
    state.caught = 0;
    state.gunPosition = static_cast<std::int16_t>(c.position);
    TargetSlot& slot = Place(c.kind, c.x);
    const std::int64_t before = Now();
    if (c.caught) {
      // Keys the round does not use, a gun key among them, then Enter.
      PressAt(before + 10000, HostKey::Character, U' ');
      PressAt(before + 20000, HostKey::Left);
      PressAt(before + 30000, HostKey::Character, U'x');
      PressAt(before + 40000, HostKey::Escape);
      PressAt(before + 300000, HostKey::Enter);
    }
    Update(slot);
    const int newX = c.x + KindOf(c.kind).step;
    EXPECT_EQ(slot.x, newX);
    EXPECT_EQ(state.caught, c.caught ? 1 : 0);
    EXPECT_EQ(state.gunPosition, c.position) << "keys during the wait are dropped";
    EXPECT_EQ(state.score, 0);
    if (c.caught) {
      EXPECT_GE(Now(), before + 300000) << "waited for Enter";
      const KindRow& info = KindOf(c.kind);
      EXPECT_EQ(FindOnRow(display, info.rowY, ColourOf(newX % 2 == 0 ? info.frameA : info.frameB)), newX)
          << "the target stays drawn at the gun";
    } else {
      EXPECT_EQ(Now(), before) << "no wait";
    }
    EXPECT_TRUE(machine.PollKey().empty());
  }
}

TEST_F(TargetTest, TheWaitForEnterSurvivesABurstLargerThanTheKeyboardBuffer) {
  state.gunPosition = 4;
  TargetSlot& slot = Place(3, 136);
  const std::int64_t t = Now() + 1000;
  for (int i = 0; i < 25; ++i) PressAt(t, HostKey::Character, U'a' + static_cast<char32_t>(i % 26));
  PressAt(t + 500000, HostKey::Enter);
  Update(slot);
  EXPECT_EQ(state.caught, 1);
  EXPECT_GE(Now(), t + 500000);
}

TEST_F(TargetTest, TheGunTestUsesThePositionOfTheMoment) {
  state.gunPosition = 4;
  TargetSlot& slot = Place(3, 127);
  Update(slot);  // 130: harmless at position 4 (limit 136)
  EXPECT_EQ(state.caught, 0);
  state.gunPosition = 1;  // limit 121
  PressAt(Now() + 1000, HostKey::Enter);
  Update(slot);
  EXPECT_EQ(slot.x, 133);
  EXPECT_EQ(state.caught, 1);
}

TEST_F(TargetTest, GroundTargetsNeverEscapeBeforeReachingTheGun) {
  for (int kind : {3, 4}) {
    for (int p = 1; p <= 7; ++p) {
      display.ClearScreen();
      state = RoundState{};
      state.gunPosition = static_cast<std::int16_t>(p);
      TargetSlot& slot = Place(kind, KindOf(kind).startX);
      host.Press(Now() + 1000, HostKey::Enter);
      while (state.caught == 0 && slot.kind != 0) Update(slot);
      EXPECT_EQ(state.caught, 1);
      EXPECT_EQ(slot.kind, kind);
      if (kind == 3) {
        EXPECT_LE(slot.x, 148);
      } else {
        EXPECT_GE(slot.x, 161);
      }
      EXPECT_EQ(state.score, 0);
    }
  }
}

TEST_F(TargetTest, HitSpriteShowsForFourUpdatesAndTheFifthFreesTheSlot) {
  for (int kind = 1; kind <= 4; ++kind) {
    SCOPED_TRACE(kind);
    display.ClearScreen();
    const KindRow& info = KindOf(kind);
    // At the gun, or at the edge of escaping: a hit target takes no step and no test.
    const int x = kind == 1 ? 283 : kind == 2 ? 4 : kind == 3 ? 148 : 161;
    state.gunPosition = 1;
    TargetSlot& slot = Place(kind, x, 1);
    const std::uint8_t hitColour = ColourOf(info.hitSprite);
    for (int update = 1; update <= 4; ++update) {
      Update(slot);
      EXPECT_EQ(slot.hitState, update + 1);
      EXPECT_EQ(slot.x, x);
      EXPECT_EQ(slot.kind, kind);
      EXPECT_EQ(FindOnRow(display, info.rowY, hitColour), x);
      // Drawn over the walking frame, which was not erased first.
      EXPECT_EQ(FramesOnScreen(kind), std::make_pair(-1, -1));
    }
    Update(slot);
    EXPECT_EQ(slot.kind, 0);
    EXPECT_EQ(slot.x, 0);
    EXPECT_EQ(slot.hitState, 0);
    EXPECT_EQ(CountColour(display, hitColour), 0);
    EXPECT_EQ(state.caught, 0);
    EXPECT_EQ(state.score, 0);
    EXPECT_EQ(state.runRating, kClean);
  }
}

class CatchFrameTest : public TargetTest {
 protected:
  void TwoAtTheGun() {
    state.gunPosition = 4;
    state.slots[2] = {134, 3, 0};  // steps to 137, past the limit 136
    state.slots[5] = {169, 4, 0};  // steps to 166, past the limit 167
    state.slots[7] = {50, 1, 0};
    DrawSprite(display, 134, 169, sprites, KindOf(3).frameA, DrawAction::Copy);
    DrawSprite(display, 169, 169, sprites, KindOf(4).frameB, DrawAction::Copy);
    DrawSprite(display, 50, 10, sprites, KindOf(1).frameA, DrawAction::Copy);
    state.topSpawnThreshold = 0;  // nothing enters
    state.groundSpawnThreshold = 0;
  }
};

TEST_F(CatchFrameTest, TwoCatchesInOneFrameWaitForEnterTwiceThenTheFrameEnds) {
  TwoAtTheGun();
  const std::int64_t t = Now();
  PressAt(t + 200000, HostKey::Enter);
  PressAt(t + 400000, HostKey::Enter);
  EXPECT_FALSE(PlayFrame(platform, sprites, gun, state));
  EXPECT_GE(Now(), t + 400000);
  EXPECT_EQ(state.caught, 1);
  EXPECT_EQ(state.slots[7].x, 53) << "the other targets still move";
  // The frame ended before the decoration and the status line.
  EXPECT_EQ(CountColour(display, ColourOf(4689)), 0);
  EXPECT_EQ(display.RowText(1).find("Point"), std::string::npos);
}

TEST_F(CatchFrameTest, OneEnterIsNotEnoughForTwoCatches) {
  TwoAtTheGun();
  host.SetTimeLimit(Now() + 5000000);
  PressAt(Now() + 200000, HostKey::Enter);
  EXPECT_THROW(PlayFrame(platform, sprites, gun, state), ScriptExhausted);
}

}  // namespace
}  // namespace vostek::test
