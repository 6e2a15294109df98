#pragma once
// The round tests' fixture: the test rig at the round's start (5 March 1997 at
// noon), the GunTable and a SpriteStore of synthetic sprites, and the four
// target kinds as the rules give them.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/assets.h"
#include "platform/display.h"
#include "round/round_state.h"
#include "tests/round/synthetic_round.h"
#include "tests/support/rig.h"

namespace vostek::test {

// The four target kinds as the game's rules give them, written out here rather
// than read from the game's own table, so that a wrong number there shows.
struct KindRow {
  int kind, rowY, startX, step, frameA, frameB, spawnSprite, hitSprite;
  int laneLow, laneHigh;  // the lane is busy while laneLow <= x <= laneHigh
};
inline constexpr KindRow kKindRows[5] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 10, 1, 3, 4045, 4377, 4377, 2978, 1, 39},         // 1 <= x < 40
    {2, 33, 286, -3, 3371, 3703, 3371, 2978, 248, 320},   // 247 < x <= 320
    {3, 169, 1, 3, 2924, 2870, 2870, 2689, 1, 24},        // 1 <= x < 25
    {4, 169, 305, -3, 2816, 2766, 2766, 2689, 281, 320},  // 280 < x <= 320
};
inline const KindRow& KindOf(int kind) { return kKindRows[kind]; }

class RoundFixture : public ::testing::Test, protected Rig {
 protected:
  RoundFixture() : Rig(kRoundStart, ".") {
    BuildSprites(sprites);
    FillGun(gun);
  }
  // The 320x200 screen, blank, as the round uses it.
  void EnterGraphics() { display.SetScreenMode(DisplayMode::GraphicsMode256); }
  void PressAt(std::int64_t micros, HostKey key, char32_t ch = 0) { host.Press(micros, key, ch); }

  SpriteStore sprites{};
  GunTable gun{};
  RoundState state{};
};

}  // namespace vostek::test
