// The game data generator: builds the seven data files from the art kept as
// source, checks them against the places and rooms the game gives its sprites,
// and writes them into the folder named on its command line.
//
//   make_data ART_FOLDER OUTPUT_FOLDER
//
// Exits with 1, naming every broken rule, when the art does not fit the game.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/data_files.h"
#include "tools/make_data/data_files.h"
#include "tools/make_data/gun_art.h"
#include "tools/make_data/hit_art.h"
#include "tools/make_data/layout.h"
#include "tools/make_data/palette_table.h"
#include "tools/make_data/scenery_art.h"
#include "tools/make_data/text_art.h"
#include "tools/make_data/title_art.h"

namespace vostek::data {
namespace {

constexpr int kStripHeight = 50;

// The sprite file's data: each record at data byte 2 (index - 1), since the file
// is loaded into the SpriteStore from element 1 on.
std::vector<std::uint8_t> SpriteStoreImage(const SpriteSet& sprites) {
  std::vector<std::uint8_t> data;
  for (const StoreSlot& slot : kStoreSlots) {
    const std::vector<std::uint8_t> record = SpriteRecordBytes(Find(sprites, slot.art));
    const auto at = static_cast<std::size_t>(2 * (slot.index - 1));
    if (data.size() < at + record.size()) data.resize(at + record.size());
    std::copy(record.begin(), record.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
  }
  if (data.size() > 2 * static_cast<std::size_t>(kStoreWords)) throw ArtError{"the sprites overflow the SpriteStore"};
  return data;
}

std::vector<std::string> CheckTitle(const TitlePicture& title) {
  std::vector<std::string> problems;
  if (title.picture.width != 320 || title.picture.height != 4 * kStripHeight) {
    problems.push_back("the title picture is not 320 x 200");
  }
  if (title.palette.size() != static_cast<std::size_t>(kTitleColours))
    problems.push_back("the title palette is not 233 colours");
  for (std::uint8_t p : title.picture.pixels) {
    if (p >= kTitleColours) {
      problems.push_back("the title uses a colour outside entries 0 to 232");
      break;
    }
  }
  return problems;
}

int Run(const std::filesystem::path& art, const std::filesystem::path& out) {
  const PaletteTable palette = PaletteTable::Load(art / "round_palette.txt");
  SpriteSet sprites;
  for (const char* file : {"flashes.txt", "targets.txt", "lights.txt"}) LoadTextArt(art / file, palette, sprites);
  MakeGunSprites(palette, sprites);
  MakeHitSprites(palette, sprites);
  MakeScenery(palette, sprites);
  const TitlePicture title = MakeTitle();

  std::vector<std::string> problems = CheckArt(sprites, palette);
  for (std::string& p : CheckTitle(title)) problems.push_back(std::move(p));
  if (!problems.empty()) {
    for (const std::string& p : problems) std::fprintf(stderr, "make_data: %s\n", p.c_str());
    std::fprintf(stderr, "make_data: %zu problem(s) with the game data; nothing written\n", problems.size());
    return 1;
  }

  std::filesystem::create_directories(out);
  WritePaletteFile(out / kTitlePaletteFile, title.palette);
  for (int n = 1; n <= static_cast<int>(kTitleStripFiles.size()); ++n) {
    Sprite strip(320, kStripHeight);
    for (int y = 0; y < kStripHeight; ++y) {
      for (int x = 0; x < 320; ++x) strip.At(x, y) = title.picture.At(x, kStripHeight * (n - 1) + y);
    }
    WriteImageFile(out / kTitleStripFiles[static_cast<std::size_t>(n - 1)], SpriteRecordBytes(strip));
  }
  WritePaletteFile(out / kRoundPaletteFile, palette.Colours());
  WriteImageFile(out / kRoundSpriteFile, SpriteStoreImage(sprites));
  return 0;
}

}  // namespace
}  // namespace vostek::data

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_data ART_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  try {
    return vostek::data::Run(argv[1], argv[2]);
  } catch (const vostek::data::ArtError& e) {
    std::fprintf(stderr, "make_data: %s\n", e.message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_data: %s\n", e.what());
    return 1;
  }
}
