#pragma once
// Small synthetic game data for round tests and benchmarks: every sprite the
// round draws as one solid block of its own colour (so a test can find where a
// sprite stands), the GunTable, and the round's two data files made from them.

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/display.h"
#include "round/round_state.h"
#include "tests/support/files.h"

namespace vostek::test {

struct SpriteSpec {
  std::int16_t index;
  int width, height;  // pixels
  std::uint8_t colour;
};

// Every sprite the round draws; sizes fit the room of each index.
inline constexpr std::array<SpriteSpec, 28> kSprites = {{
    {1, 4, 3, 200},    {11, 4, 3, 201},     {21, 4, 3, 202},     {33, 4, 3, 203},   {41, 4, 3, 204},
    {49, 4, 3, 205},   {61, 4, 3, 206},     {71, 6, 6, 207},     {321, 6, 6, 208},  {627, 6, 6, 209},
    {1077, 6, 6, 210}, {1505, 6, 6, 211},   {1933, 6, 6, 212},   {2383, 6, 6, 213}, {2689, 8, 6, 214},
    {2766, 8, 6, 215}, {2816, 8, 6, 216},   {2870, 8, 6, 217},   {2924, 8, 6, 218}, {2978, 8, 6, 219},
    {3371, 8, 6, 220}, {3703, 8, 6, 221},   {4045, 8, 6, 222},   {4377, 8, 6, 223}, {4689, 8, 8, 224},
    {4779, 8, 8, 225}, {4869, 320, 7, 226}, {5991, 30, 20, 227},
}};

inline std::uint8_t ColourOf(int index) {
  for (const SpriteSpec& s : kSprites)
    if (s.index == index) return s.colour;
  return 0;
}

inline void BuildSprites(SpriteStore& store) {
  store.fill(0);
  for (const SpriteSpec& s : kSprites) {
    const auto k = static_cast<std::size_t>(s.index);
    store[k] = static_cast<std::int16_t>(s.width * 8);
    store[k + 1] = static_cast<std::int16_t>(s.height);
    const int pixels = s.width * s.height;
    for (int j = 0; j < pixels; ++j) {
      auto& word = store[k + 2 + static_cast<std::size_t>(j / 2)];
      const auto bits = static_cast<std::uint16_t>(word);
      const std::uint16_t next = (j % 2 == 0) ? static_cast<std::uint16_t>((bits & 0xFF00) | s.colour)
                                              : static_cast<std::uint16_t>((bits & 0x00FF) | (s.colour << 8));
      word = static_cast<std::int16_t>(next);
    }
  }
}

inline void FillGun(GunTable& gun) {
  gun.x = {0, 137, 143, 150, 150, 150, 150, 148};
  gun.y = {0, 171, 162, 162, 163, 162, 162, 171};
  gun.sprite = {0, 1505, 1933, 2383, 71, 321, 627, 1077};
}

// Leftmost x on pixel row y that shows `colour`, or -1.
inline int FindOnRow(const Display& display, int y, std::uint8_t colour) {
  for (int x = 0; x < kScreenWidth; ++x)
    if (display.Pixel(x, y) == colour) return x;
  return -1;
}

inline int CountColour(const Display& display, std::uint8_t colour) {
  int n = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) n += display.Pixel(x, y) == colour;
  return n;
}

// The round's two data files, made from `store` and a palette of 256 values.
// False when a file cannot be written.
inline bool WriteRoundFiles(const std::filesystem::path& folder, const SpriteStore& store,
                            const std::vector<std::string>& paletteItems) {
  std::filesystem::create_directories(folder);
  {
    std::FILE* f = std::fopen((folder / "VUTS20.PIC").string().c_str(), "wb");
    if (f == nullptr) return false;
    for (const std::string& item : paletteItems) std::fprintf(f, " %s \r\n", item.c_str());
    std::fclose(f);
  }
  std::FILE* f = std::fopen((folder / "VUTS2.PIC").string().c_str(), "wb");
  if (f == nullptr) return false;
  const std::size_t words = store.size() - 1;  // elements 1 to 9687
  const auto n = static_cast<std::uint16_t>(words * 2);
  const std::uint8_t header[7] = {
      0xFD, 0x00, 0xA0, 0x00, 0x00, static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8)};
  std::fwrite(header, 1, sizeof header, f);
  for (std::size_t k = 1; k < store.size(); ++k) {
    const auto w = static_cast<std::uint16_t>(store[k]);
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(w & 0xFF), static_cast<std::uint8_t>(w >> 8)};
    std::fwrite(bytes, 1, 2, f);
  }
  return std::fclose(f) == 0;
}

// A palette of 256 distinct valid colours.
inline std::vector<std::string> TestPalette() {
  std::vector<std::string> items;
  for (int i = 0; i < 256; ++i) {
    const int r = i % 64, g = (i * 7) % 64, b = (i * 13) % 64;
    items.push_back(std::to_string(r + 256 * g + 65536 * b));
  }
  return items;
}

}  // namespace vostek::test
