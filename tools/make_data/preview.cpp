// Screenshots of the game data for looking at the art: the title as the title
// sequence puts it together, and a round's scene with targets of every kind, a
// shot and a hit, drawn through the game's own readers and sprite drawing.
//
//   make_data_preview OUTPUT_FOLDER   writes title.png and round.png

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "backends/pixels/png_writer.h"
#include "platform/assets.h"
#include "platform/data_files.h"
#include "platform/display.h"
#include "platform/fatal_error.h"
#include "round/sprites.h"

namespace {

using vostek::DrawAction;
using vostek::DrawSprite;

// Renders a title picture and three round scenes into one reused display and saves each as a PNG.
// Each scene sets the screen mode, loads its palette and clears the screen before drawing, so it
// doesn't build on the pixels of the one before. Because the display is shared, main must save a
// picture before it draws the next. The game data comes from a folder fixed at build time, while
// the output folder comes from the command line.
const std::filesystem::path kData = VOSTEK_GAME_DATA_DIR;

void LoadPalette(vostek::Display& display, const char* name, int count) {
  // Values are taken in file order, so the first one read becomes entry 0.
  vostek::PaletteReader reader(kData / name);
  for (int i = 0; i < count; ++i) display.SetPaletteEntry(i, reader.ReadPaletteValue());
}

void Title(vostek::Display& display) {
  display.SetScreenMode(vostek::DisplayMode::GraphicsMode256);
  LoadPalette(display, vostek::kTitlePaletteFile, 233);
  display.ClearScreen();
  auto picture = std::make_unique<vostek::PictureBuffer>();
  for (int n = 1; n <= static_cast<int>(vostek::kTitleStripFiles.size()); ++n) {
    vostek::LoadImageFile(kData / vostek::kTitleStripFiles[static_cast<std::size_t>(n - 1)], *picture, 1);
    // On a cleared screen of zeros, XOR leaves the strip's own indices. The strips stack 50 rows
    // apart, so the fourth starts at y = 150. Each is drawn before the next is loaded into the
    // same buffer.
    DrawSprite(display, 0, 50 * (n - 1), *picture, 1, DrawAction::Xor);
  }
}

void Round(vostek::Display& display, int gunAim, bool lightsPlus) {
  display.SetScreenMode(vostek::DisplayMode::TextMode);
  display.SetScreenMode(vostek::DisplayMode::GraphicsMode256);
  LoadPalette(display, vostek::kRoundPaletteFile, 256);
  display.SetForeground(120);
  auto store = std::make_unique<vostek::SpriteStore>();
  vostek::LoadImageFile(kData / vostek::kRoundSpriteFile, *store, 1);
  display.ClearScreen();
  auto draw = [&](int index, int x, int y) { DrawSprite(display, x, y, *store, index, DrawAction::Copy); };
  draw(vostek::sprite::kSceneryPiece, 44, 58);
  draw(vostek::sprite::kSceneryPiece, 189, 58);
  draw(vostek::sprite::kGroundStrip, 0, 193);
  // These four tables are indexed by gunAim, which must be 1 to 7; element 0 only fills the place.
  // Aim 4 puts the gun at (150, 163) and its flash at (155, 158).
  const int gunX[] = {0, 137, 143, 150, 150, 150, 150, 148};
  const int gunY[] = {0, 171, 162, 162, 163, 162, 162, 171};
  const int flashX[] = {0, 132, 139, 148, 155, 167, 177, 186};
  const int flashY[] = {0, 173, 158, 158, 158, 158, 158, 173};
  draw(vostek::sprite::kGun[static_cast<std::size_t>(gunAim)], gunX[gunAim], gunY[gunAim]);
  draw(vostek::sprite::kFlash[static_cast<std::size_t>(gunAim)], flashX[gunAim], flashY[gunAim]);
  // The parity of x picks the sprite: 28 takes the even one, 91 and 217 the odd one. The row has a
  // spacing of 63, and the hit drawn next fills the gap at 154.
  for (int x : {28, 91, 217}) draw(x % 2 == 0 ? vostek::sprite::kDuckEven : vostek::sprite::kDuckOdd, x, 10);
  draw(vostek::sprite::kUpperHit, 154, 10);
  for (int x : {58, 127, 244}) draw(x % 2 == 0 ? vostek::sprite::kRabbitEven : vostek::sprite::kRabbitOdd, x, 33);
  for (int x : {22, 73}) draw(x % 2 == 0 ? vostek::sprite::kRatRightEven : vostek::sprite::kRatRightOdd, x, 169);
  for (int x : {254, 293}) draw(x % 2 == 0 ? vostek::sprite::kRatLeftEven : vostek::sprite::kRatLeftOdd, x, 169);
  draw(vostek::sprite::kGroundHit, 205, 169);
  // These are the sign positions on the two tents: 44 + 38 = 82 and 189 + 38 = 227 across, 58 + 29
  // = 87 down, using the offsets at which scenery_art.cpp pastes the sign.
  for (int x : {82, 227}) draw(lightsPlus ? vostek::sprite::kDecorationPlus : vostek::sprite::kDecorationMinus, x, 87);
  display.LocateCursor(1, 6);
  display.PrintText("Point : ", false);
  display.PrintInteger(23, true);
  display.LocateCursor(1, 22);
  display.PrintText("Tid:  2:41", true);
}

bool Save(const vostek::Display& display, const std::filesystem::path& file) {
  // A failed write is reported and returned rather than thrown, so main can go on with the
  // remaining pictures.
  if (vostek::WriteFramePng(display.View(), file)) return true;
  std::fprintf(stderr, "make_data_preview: cannot write %s\n", file.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_data_preview OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  try {
    vostek::Display display;
    Title(display);
    bool ok = Save(display, out / "title.png");
    Round(display, 4, true);
    // Save stands before && ok so that it still runs after an earlier failure; the other way
    // round, the short circuit would skip the file.
    ok = Save(display, out / "round.png") && ok;
    Round(display, 2, false);
    ok = Save(display, out / "round_aim2.png") && ok;
    Round(display, 7, true);
    ok = Save(display, out / "round_aim7.png") && ok;
    return ok ? 0 : 1;
  } catch (const vostek::FatalError& e) {
    std::fprintf(stderr, "make_data_preview: error %d\n", e.number);
    return 1;
  }
}
