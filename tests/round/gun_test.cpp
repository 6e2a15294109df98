// HandleGunKey: turning, ignored keys, the shot's cost and flash, and what each
// aim hits.
#include "round/gun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/round/round_fixture.h"

namespace vostek::test {
namespace {

// Key strings are fed to HandleGunKey, and the tests check what they do to the gun position, the
// score, the targets and the screen. An arrow key arrives as two characters, a zero and a code; a
// shot is a single blank. Gun positions run from 1 to 7: 2 to 6 aim at windows of the upper rows,
// 1 and 7 at the ground targets of one side. The expected results come from a table written out
// here, from which most of the aim cases are built.
const std::string kLeft("\0K", 2);   // 0, 75
// The length is given because the text starts with a zero character, where a plain C string would
// already end.
const std::string kRight("\0M", 2);  // 0, 77
const std::string kSpace(" ");

// The gun is painted to match position 4 before a test starts, so that the screen and the state
// agree when the first key turns it.
class GunTest : public RoundFixture {
 protected:
  GunTest() {
    EnterGraphics();
    host.SetTimeLimit(60 * kSecond);
    state.gunPosition = 4;
    DrawGun(4);
  }
  void DrawGun(int p) {
    const auto i = static_cast<std::size_t>(p);
    DrawSprite(display, gun.x[i], gun.y[i], sprites, gun.sprite[i], DrawAction::Copy);
  }
  void Key(const std::string& key) { HandleGunKey(platform, sprites, gun, key, state); }
  // The gun sprites on screen: position -> pixel count.
  std::vector<int> GunPixels() const {
    // Index 0 stays unused, so a count is found under its gun position. Sprites are told apart by
    // their colour.
    std::vector<int> counts(8, 0);
    for (int p = 1; p <= 7; ++p)
      counts[static_cast<std::size_t>(p)] = CountColour(display, ColourOf(gun.sprite[static_cast<std::size_t>(p)]));
    return counts;
  }
  void Put(int slot, int kind, int x, int hitState = 0) {
    state.slots[static_cast<std::size_t>(slot)] =
        TargetSlot{static_cast<std::int16_t>(x), static_cast<std::int16_t>(kind), static_cast<std::int16_t>(hitState)};
  }
};

TEST_F(GunTest, ArrowsTurnTheGunOnePositionAndRedrawIt) {
  // Five lefts from 4 stop at 1. Four rights reach 7 after three and stay there, so the left that
  // follows gives 6.
  const struct {
    std::vector<std::string> keys;
    int position;
  } cases[] = {
      {{kLeft}, 3},
      {{kRight}, 5},
      {{kLeft, kLeft, kLeft}, 1},
      {{kRight, kRight, kRight}, 7},
      {{kLeft, kLeft, kLeft, kLeft, kLeft}, 1},
      {{kRight, kRight, kRight, kRight, kLeft}, 6},
  };
  for (const auto& c : cases) {
    display.ClearScreen();
    state.gunPosition = 4;
    DrawGun(4);
    for (const std::string& k : c.keys) Key(k);
    EXPECT_EQ(state.gunPosition, c.position);
    std::vector<int> expected(8, 0);
    expected[static_cast<std::size_t>(c.position)] = 36;  // 6 x 6, every other aim erased
    EXPECT_EQ(GunPixels(), expected);
  }
}

TEST_F(GunTest, TurningPastTheEndsChangesAndRedrawsNothing) {
  for (int end : {1, 7}) {
    display.ClearScreen();
    state.gunPosition = static_cast<std::int16_t>(end);
    DrawGun(end);
    // The display's version is compared before and after the key, which would also reveal a
    // repaint that leaves the same picture.
    const std::uint64_t version = display.Version();
    Key(end == 1 ? kLeft : kRight);
    EXPECT_EQ(state.gunPosition, end);
    EXPECT_EQ(display.Version(), version);
  }
}

TEST_F(GunTest, KeysTheRoundDoesNotUseAreIgnored) {
  // This target stands in the window of position 4, 113 to 177, so a key wrongly taken for a shot
  // would show up as a hit.
  Put(1, 1, 130);
  const RoundState before = state;
  const std::uint64_t version = display.Version();
  const std::int64_t t = Now();
  // Several of these nearly match a gun key: the arrows' second character alone, a zero followed
  // by another code, a blank after a zero, and two blanks. The whole string has to match.
  for (const std::string& k : {std::string("\r"), std::string("a"), std::string("\x1b"), std::string("\0H", 2),
                               std::string("\0P", 2), std::string("\0;", 2), std::string("K"), std::string("M"),
                               std::string("\0 ", 2), std::string("  "), std::string("\x00", 1)}) {
    Key(k);
  }
  EXPECT_EQ(state.gunPosition, before.gunPosition);
  EXPECT_EQ(state.score, before.score);
  EXPECT_EQ(state.shots, before.shots);
  EXPECT_EQ(state.slots[1].hitState, 0);
  EXPECT_EQ(display.Version(), version);
  EXPECT_EQ(Now(), t);
}

// The shot table as the game's rules give it, per gun position: the flash's
// place and sprite, and for positions 2 to 6 the window's left edge and the
// points of a kind-1 and a kind-2 target.
struct ShotRule {
  int flashX, flashY, flashSprite;
  // The window reaches from windowLeft to windowLeft + 64, both included. Positions 1 and 7 have
  // no window, so their zeros here are not used.
  int windowLeft, pointsKind1, pointsKind2;
};
constexpr ShotRule kShotRules[8] = {
    {0, 0, 0, 0, 0, 0},       {132, 173, 41, 0, 0, 0},   {139, 158, 49, -14, 9, 2}, {148, 158, 61, 49, 7, 4},
    {155, 158, 1, 113, 5, 5}, {167, 158, 11, 177, 4, 7}, {177, 158, 21, 241, 2, 9}, {186, 173, 33, 0, 0, 0},
};

TEST_F(GunTest, AShotCostsTwoPointsAndShowsTheFlashForOneTick) {
  for (int p = 1; p <= 7; ++p) {
    SCOPED_TRACE(p);
    state.gunPosition = static_cast<std::int16_t>(p);
    // Starting at 1 makes the cost of 2 cross zero. With no targets in the slots, the shot is a
    // sure miss.
    state.score = 1;
    state.shots = 0;
    const ShotRule& row = kShotRules[p];
    const std::uint8_t flash = ColourOf(row.flashSprite);
    bool flashSeen = false;
    // The flash is gone by the time the key call returns, so an agent of the host has to look for
    // it while the shot waits.
    host.SetAgent([&](std::int64_t) { flashSeen = flashSeen || FindOnRow(display, row.flashY, flash) == row.flashX; });
    const std::uint32_t tick = machine.Clock().Ticks(Now());
    const std::int64_t t = Now();
    // A key pressed during the flash waits in the buffer: the flash polls nothing.
    PressAt(t + 1000, HostKey::Left);
    Key(kSpace);
    // The agent refers to local variables of this pass and must be removed before they go out of
    // scope.
    host.SetAgent(nullptr);
    EXPECT_TRUE(flashSeen);
    EXPECT_EQ(CountColour(display, flash), 0) << "erased after the tick";
    EXPECT_EQ(machine.Clock().Ticks(Now()) - tick, 1u);
    EXPECT_LE(Now() - t, kTickMicros + 1000);
    EXPECT_EQ(state.score, -1) << "a miss only costs, and the score may go negative";
    EXPECT_EQ(state.shots, 1);
    EXPECT_EQ(state.hits, 0);
    // Taking the waiting key out also leaves the buffer empty for the next position.
    EXPECT_EQ(machine.PollKey(), kLeft);
  }
}

struct AimCase {
  const char* name;
  int position;
  // The first element goes to slot 1, and an element of zeros stands for a free slot. The values
  // are x, kind and hitState, in that order.
  std::vector<TargetSlot> slots;  // slots 1, 2, ...
  int hitSlot;                    // 0: a miss
  int points;
};

std::vector<AimCase> AimCases() {
  std::vector<AimCase> cases;
  // Each upper window from L to L + 64, both ends, for both upper kinds.
  for (int p = 2; p <= 6; ++p) {
    const ShotRule& row = kShotRules[p];
    const int l = row.windowLeft;
    for (std::int16_t kind : {std::int16_t{1}, std::int16_t{2}}) {
      const int points = kind == 1 ? row.pointsKind1 : row.pointsKind2;
      cases.push_back({"LeftEdge", p, {{static_cast<std::int16_t>(l), kind, 0}}, 1, points});
      cases.push_back({"RightEdge", p, {{static_cast<std::int16_t>(l + 64), kind, 0}}, 1, points});
      // One step outside either end must miss: for position 4 the window is 113 to 177, so 112 and
      // 178 are tried.
      cases.push_back({"BeforeLeftEdge", p, {{static_cast<std::int16_t>(l - 1), kind, 0}}, 0, 0});
      cases.push_back({"PastRightEdge", p, {{static_cast<std::int16_t>(l + 65), kind, 0}}, 0, 0});
    }
    // A ground target under the window is never hit from here.
    cases.push_back({"NoGroundFromTheMiddle",
                     p,
                     {{static_cast<std::int16_t>(l + 10), 3, 0}, {static_cast<std::int16_t>(l + 20), 4, 0}},
                     0,
                     0});
  }
  // A kind-1 target at 112 lies in the window of position 3 only.
  cases.push_back({"At112Position2", 2, {{112, 1, 0}}, 0, 0});
  // 112 is past the end of position 2's window, 50, and one short of the start of position 4's,
  // 113.
  cases.push_back({"At112Position3", 3, {{112, 1, 0}}, 1, 7});
  cases.push_back({"At112Position4", 4, {{112, 1, 0}}, 0, 0});
  // 49 and 241 lie in two windows.
  cases.push_back({"At49Position2", 2, {{49, 1, 0}}, 1, 9});
  // The aim decides the points where windows overlap: the same target at 49 brings 9 from position
  // 2 and 7 from position 3.
  cases.push_back({"At49Position3", 3, {{49, 1, 0}}, 1, 7});
  cases.push_back({"At241Position5", 5, {{241, 2, 0}}, 1, 7});
  cases.push_back({"At241Position6", 6, {{241, 2, 0}}, 1, 9});
  // The lower-numbered slot wins, whichever row, with the points of its kind.
  cases.push_back({"LowerSlotWins", 2, {{0, 0, 0}, {0, 0, 0}, {40, 2, 0}, {0, 0, 0}, {10, 1, 0}}, 3, 2});
  cases.push_back({"LowerSlotWinsOtherRow", 2, {{0, 0, 0}, {10, 1, 0}, {40, 2, 0}}, 2, 9});
  // Targets in their hit animation are skipped.
  cases.push_back({"HitTargetSkipped", 4, {{130, 1, 1}, {140, 2, 5}, {150, 1, 0}}, 3, 5});
  cases.push_back({"OnlyHitTargetsMiss", 4, {{130, 1, 3}, {140, 2, 4}}, 0, 0});
  // Ground aims: the nearest target of their side, wherever it is.
  cases.push_back({"Position1Nearest", 1, {{40, 3, 0}, {100, 3, 0}}, 2, 5});
  // Position 1 has no left limit. For it the nearest target is the one with the largest x; for
  // position 7 it is the one with the smallest.
  cases.push_back({"Position1Far", 1, {{4, 3, 0}}, 1, 5});
  cases.push_back({"Position1TieLowerSlot", 1, {{0, 0, 0}, {70, 3, 0}, {70, 3, 0}}, 2, 5});
  cases.push_back({"Position1SkipsHit", 1, {{100, 3, 2}, {40, 3, 0}}, 2, 5});
  cases.push_back({"Position1NotKind4OrUpper", 1, {{200, 4, 0}, {100, 1, 0}, {20, 2, 0}}, 0, 0});
  cases.push_back({"Position7Nearest", 7, {{260, 4, 0}, {200, 4, 0}}, 2, 5});
  cases.push_back({"Position7TieLowerSlot", 7, {{0, 0, 0}, {230, 4, 0}, {230, 4, 0}}, 2, 5});
  cases.push_back({"Position7NotKind3OrUpper", 7, {{140, 3, 0}, {250, 1, 0}, {280, 2, 0}}, 0, 0});
  return cases;
}

TEST_F(GunTest, EachAimHitsWhatItsTableSays) {
  for (const AimCase& c : AimCases()) {
    SCOPED_TRACE(testing::Message() << c.name << " at position " << c.position);
    state = RoundState{};
    state.gunPosition = static_cast<std::int16_t>(c.position);
    for (std::size_t i = 0; i < c.slots.size(); ++i) state.slots[i + 1] = c.slots[i];
    const RoundState before = state;
    // The choice of target is checked on its own first, and the key must then act on that same
    // slot.
    EXPECT_EQ(ShotTarget(state, c.position), c.hitSlot);
    Key(kSpace);
    EXPECT_EQ(state.shots, 1);
    EXPECT_EQ(state.hits, c.hitSlot ? 1 : 0);
    // The cost of 2 is taken whether or not the shot hits: a hit worth 9 gives 7, a miss gives -2.
    EXPECT_EQ(state.score, c.points - 2);
    for (std::size_t i = 1; i <= 10; ++i) {
      // The slot that is hit goes from 0 to 1. Targets already in their hit animation keep their
      // old value.
      const std::int16_t expected = static_cast<int>(i) == c.hitSlot ? std::int16_t{1} : before.slots[i].hitState;
      EXPECT_EQ(state.slots[i].hitState, expected) << "slot " << i;
      EXPECT_EQ(state.slots[i].x, before.slots[i].x);
      EXPECT_EQ(state.slots[i].kind, before.slots[i].kind);
    }
  }
}

TEST_F(GunTest, UpperPointsFallAlongEachPath) {
  // Position 2: a kind-1 target nets 9 - 2, a kind-2 target 2 - 2.
  Put(1, 1, 10);
  state.gunPosition = 2;
  Key(kSpace);
  EXPECT_EQ(state.score, 7);
  // The reset also clears the score and the gun position, which is why the position is set again
  // below.
  state = RoundState{};
  Put(1, 2, 10);
  state.gunPosition = 2;
  Key(kSpace);
  EXPECT_EQ(state.score, 0);
}

}  // namespace
}  // namespace vostek::test
