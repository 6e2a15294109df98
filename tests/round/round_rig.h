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

#include "platform/assets.h"
#include "platform/display.h"
#include "platform/host/scripted_host.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "round/round_state.h"
#include "tests/round/synthetic_round.h"

namespace vostek::test {

constexpr std::int64_t kTickMicros = 54925;  // about one timer tick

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
