// The desktop icon from the game's art, in the folder layout of the hicolor icon
// theme: OUTPUT/SIZExSIZE/apps/NAME.png for every size, and
// OUTPUT/scalable/apps/NAME.svg; and, when asked, the window's own icon as C++
// source (the 64 x 64 picture's 0xAARRGGBB pixels, for backends/sdl).
//
//   make_icon ART_FOLDER OUTPUT_FOLDER NAME [WINDOW_ICON_SOURCE]

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/make_data/icon_art.h"

namespace {

// The sizes desktops look for.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The window's icon: what a task switcher shows when it reads the window's own.
constexpr int kWindowIconSize = 64;

bool Write(const std::filesystem::path& file, const void* data, std::size_t size) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (out.fail()) std::fprintf(stderr, "make_icon: cannot write %s\n", file.c_str());
  return !out.fail();
}

// The picture's pixels as the body of a C++ array, eight a line.
std::string PixelSource(const vostek::data::RgbaPicture& picture) {
  std::string text = "// Drawn by tools/make_data/make_icon: " + std::to_string(picture.width) + " x " +
                     std::to_string(picture.height) + " pixels, 0xAARRGGBB, row after row.\n";
  char word[16];
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    std::snprintf(word, sizeof word, "0x%08x,", static_cast<unsigned>(picture.pixels[i]));
    text += word;
    text += (i % 8 == 7) ? '\n' : ' ';
  }
  return text;
}

int Run(const std::filesystem::path& art, const std::filesystem::path& out, const std::string& name,
        const std::filesystem::path& windowIcon) {
  using namespace vostek::data;
  const PaletteTable palette = PaletteTable::Load(art / "round_palette.txt");
  SpriteSet sprites;
  LoadTextArt(art / "targets.txt", palette, sprites);
  const RgbaPicture icon = MakeIconArt(sprites, palette);
  for (int size : kSizes) {
    const std::vector<std::uint8_t> png = IconPng(ResampleIcon(icon, size));
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    if (png.empty() || !Write(out / folder / "apps" / (name + ".png"), png.data(), png.size())) return 1;
  }
  if (!windowIcon.empty()) {
    const std::string source = PixelSource(ResampleIcon(icon, kWindowIconSize));
    if (!Write(windowIcon, source.data(), source.size())) return 1;
  }
  const std::string svg = IconSvg(icon);
  return Write(out / "scalable" / "apps" / (name + ".svg"), svg.data(), svg.size()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: make_icon ART_FOLDER OUTPUT_FOLDER NAME [WINDOW_ICON_SOURCE]\n");
    return 2;
  }
  try {
    return Run(argv[1], argv[2], argv[3], argc == 5 ? argv[4] : "");
  } catch (const vostek::data::ArtError& e) {
    std::fprintf(stderr, "make_icon: %s\n", e.message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_icon: %s\n", e.what());
    return 1;
  }
}
