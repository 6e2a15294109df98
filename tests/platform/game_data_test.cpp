// The game data the build makes, read through the game's own readers and drawn at
// every place the game's tables draw each sprite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/game_cycle.h"
#include "platform/assets.h"
#include "platform/display.h"
#include "platform/fatal_error.h"
#include "round/gun.h"
#include "round/round_state.h"
#include "round/targets.h"
#include "tests/support/rig.h"

namespace vostek {
namespace {

constexpr LoadingLine kLines[] = {{12, 13, "Loading Vostek"}, {14, 7, "Special Quillvane Edition"}};

struct Place {
  int sprite, x, y;
};

// Every place a round draws a sprite, from the game's own tables: the gun and its
// flash at each aim, every target along its whole walk (entry place, each step
// until it escapes or, for the ground kinds, until the gun catches it at the
// latest), its hit sprite wherever it can be shot, and the scene.
std::vector<Place> RoundPlaces() {
  std::vector<Place> places;
  GunTable gun;
  FillGunTable(gun);
  // The aim tables are used from index 1 to 7, so index 0 is skipped.
  for (int aim = 1; aim <= 7; ++aim) {
    places.push_back({gun.sprite[aim], gun.x[aim], gun.y[aim]});
    const ShotRow& shot = kShotTable[static_cast<std::size_t>(aim)];
    places.push_back({shot.flashSprite, shot.flashX, shot.flashY});
  }
  // The catch limit depends on the aim, so the loosest of the seven is used: kind 3 is followed to
  // the largest kind3Above and kind 4 to the smallest kind4Below. The starting values are the
  // opposite ends of the screen, which lets the table's limits replace them.
  int furthestKind3 = 0, nearestKind4 = 320;
  for (int aim = 1; aim <= 7; ++aim) {
    furthestKind3 = std::max<int>(furthestKind3, kCatchLimits[static_cast<std::size_t>(aim)].kind3Above);
    nearestKind4 = std::min<int>(nearestKind4, kCatchLimits[static_cast<std::size_t>(aim)].kind4Below);
  }
  for (int kind = 1; kind <= 4; ++kind) {
    const TargetKindInfo& k = kTargetKinds[static_cast<std::size_t>(kind)];
    places.push_back({k.spawnSprite, k.startX, k.rowY});
    // The walk begins one step after the entry place, which was added with its own sprite. The
    // loop has no end condition and relies on the breaks below, so a kind's step must not be 0.
    for (int x = k.startX + k.step;; x += k.step) {
      // Tested before anything is added: a target at or beyond the escape limit is not drawn
      // there.
      if (k.step > 0 && x >= kEscapeRight) break;
      if (k.step < 0 && x <= kEscapeLeft) break;
      // The frame follows from whether x is even, so an odd step alternates the two frames, while
      // an even step would show the same one throughout.
      places.push_back({x % 2 == 0 ? k.frameA : k.frameB, x, k.rowY});
      places.push_back({k.hitSprite, x, k.rowY});
      // Tested after adding, so the first place past the limit is still included.
      if (kind == 3 && x > furthestKind3) break;
      if (kind == 4 && x < nearestKind4) break;
    }
  }
  for (Place p : {Place{5991, 44, 58},
                  {5991, 189, 58},
                  {4869, 0, 193},
                  {4689, 82, 87},
                  {4689, 227, 87},
                  {4779, 82, 87},
                  {4779, 227, 87}}) {
    places.push_back(p);
  }
  return places;
}

// Relative luminance by the sRGB formula, from 0 for black to 1 for white. Palette channels have 6
// bits, so 63 is full strength and is scaled to 1 first.
double Luminance(Rgb6 c) {
  auto linear = [](int v) {
    const double s = v / 63.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

class GameData : public testing::Test {
 protected:
  GameData() { display_.SetScreenMode(DisplayMode::GraphicsMode256); }

  bool AllBlank() const {
    const auto p = display_.Pixels256();
    return std::all_of(p.begin(), p.end(), [](std::uint8_t v) { return v == 0; });
  }
  // `index` is the word where the record starts: the width in bits is there and the height in the
  // next word.
  int Width(int index) const { return (*store_)[static_cast<std::size_t>(index)] / 8; }
  int Height(int index) const { return (*store_)[static_cast<std::size_t>(index) + 1]; }

  test::Rig rig_{test::RigStart{}, VOSTEK_GAME_DATA_DIR};  // 1 January 1997 at noon, on the data folder
  // These references point into `rig_`, which must stay declared above them because members are
  // initialised in order of declaration.
  Display& display_ = rig_.display;
  Platform& platform_ = rig_.platform;
  std::unique_ptr<SpriteStore> store_ = std::make_unique<SpriteStore>();
};

TEST_F(GameData, TitleLoadsAndTilesTheScreenInFourStrips) {
  ShowPaletteLoading(platform_, platform_.File("VUTTRO0.PIC"), 233, kLines);
  // The strips are drawn with Xor, so anything left on the screen would mix with their pixels.
  display_.ClearScreen();
  auto picture = std::make_unique<PictureBuffer>();
  for (int n = 1; n <= 4; ++n) {
    const std::string name = "VUTTRO" + std::to_string(n) + ".PIC";
    LoadImageFile(platform_.File(name.c_str()), *picture, 1);
    EXPECT_EQ((*picture)[1], 8 * 320) << name;
    EXPECT_EQ((*picture)[2], 50) << name;
    // Strips 1 to 4 go to rows 0, 50, 100 and 150; at 50 rows each they fill the 200 rows without
    // overlap.
    DrawSprite(display_, 0, 50 * (n - 1), *picture, 1, DrawAction::Xor);
  }
  const auto pixels = display_.Pixels256();
  // 233 colours are loaded, indices 0 to 232, so a pixel of 233 or more would use a colour the
  // title does not set.
  EXPECT_LT(*std::max_element(pixels.begin(), pixels.end()), 233) << "the title uses only the colours it loads";
  // Something is drawn in every strip.
  for (int n = 0; n < 4; ++n) {
    // One strip is 50 rows of 320 pixels, 16000 bytes.
    EXPECT_TRUE(std::any_of(pixels.begin() + n * 16000, pixels.begin() + (n + 1) * 16000,
                            [](std::uint8_t v) { return v != 0; }));
  }
}

TEST_F(GameData, RoundPaletteMakesTheStatusTextReadableOnTheSky) {
  ShowPaletteLoading(platform_, platform_.File("VUTS20.PIC"), 256, kLines);
  const double text = Luminance(display_.PaletteEntry(120)), sky = Luminance(display_.PaletteEntry(0));
  // The WCAG contrast ratio, lighter over darker with 0.05 added to both. It runs from 1 to 21,
  // and 7 is the level for enhanced contrast.
  EXPECT_GE((std::max(text, sky) + 0.05) / (std::min(text, sky) + 0.05), 7.0);
}

TEST_F(GameData, EverySpriteDrawsAndErasesAtEveryPlaceTheGameDrawsIt) {
  LoadImageFile(platform_.File("VUTS2.PIC"), *store_, 1);
  display_.ClearScreen();
  for (const Place& p : RoundPlaces()) {
    ASSERT_NO_THROW(DrawSprite(display_, p.x, p.y, *store_, p.sprite, DrawAction::Copy))
        << "sprite " << p.sprite << " at (" << p.x << ", " << p.y << ")";
    // The second draw must cancel the first, so the screen is blank again for the next place and a
    // leftover is reported with the sprite that caused it.
    DrawSprite(display_, p.x, p.y, *store_, p.sprite, DrawAction::Xor);
    ASSERT_TRUE(AllBlank()) << "sprite " << p.sprite << " at (" << p.x << ", " << p.y << ")";
  }
}

TEST_F(GameData, HitSpritesCoverTheFramesTheyReplace) {
  LoadImageFile(platform_.File("VUTS2.PIC"), *store_, 1);
  for (int kind = 1; kind <= 4; ++kind) {
    const TargetKindInfo& k = kTargetKinds[static_cast<std::size_t>(kind)];
    for (int frame : {k.frameA, k.frameB}) {
      // RoundPlaces puts the hit sprite at the same corner as the frame, so a smaller one copied
      // over it would leave the frame's edge showing.
      EXPECT_GE(Width(k.hitSprite), Width(frame)) << "kind " << kind;
      EXPECT_GE(Height(k.hitSprite), Height(frame)) << "kind " << kind;
    }
  }
}

TEST_F(GameData, GunAndFlashesStayAboveTheGroundStrip) {
  LoadImageFile(platform_.File("VUTS2.PIC"), *store_, 1);
  GunTable gun;
  FillGunTable(gun);
  for (int aim = 1; aim <= 7; ++aim) {
    const ShotRow& shot = kShotTable[static_cast<std::size_t>(aim)];
    // The bottom row, y + height - 1, at most 192.
    EXPECT_LE(gun.y[aim] + Height(gun.sprite[aim]), 193) << "gun, aim " << aim;
    EXPECT_LE(shot.flashY + Height(shot.flashSprite), 193) << "flash, aim " << aim;
  }
}

}  // namespace
}  // namespace vostek
