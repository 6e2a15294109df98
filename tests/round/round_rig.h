#pragma once
// A whole machine for round tests: a scripted host at a fixed date and time, the
// display and machine services, the GunTable and a SpriteStore of synthetic
// sprites.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/scripted/scripted_host.h"
#include "platform/assets.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "round/round_state.h"
#include "tests/round/synthetic_round.h"

namespace vostek::test {

constexpr std::int64_t kTickMicros = 54925;  // about one timer tick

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

class RoundRig : public ::testing::Test {
 protected:
  RoundRig() {
    BuildSprites(sprites);
    FillGun(gun);
  }
  // The 320x200 screen, blank, as the round uses it.
  void EnterGraphics() { display.SetScreenMode(DisplayMode::GraphicsMode256); }
  std::int64_t Now() const { return host.Now(); }
  void PressAt(std::int64_t micros, HostKey key, char32_t ch = 0) { host.Press(micros, key, ch); }

  ScriptedHost host{CivilDate{1997, 3, 5}, 12, 0, 0};
  Display display;
  Machine machine{host, display};
  Platform platform{machine, display, std::filesystem::path(".")};
  SpriteStore sprites{};
  GunTable gun{};
  RoundState state{};
};

}  // namespace vostek::test
