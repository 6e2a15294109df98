#pragma once
// A picture as the data generator builds it: palette indices, row after row.

#include <cstdint>
#include <string>
#include <vector>

namespace vostek::data {

struct Sprite {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;

  Sprite() = default;
  Sprite(int w, int h, std::uint8_t fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
  std::uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  void Set(int x, int y, int index) {
    if (Contains(x, y)) At(x, y) = static_cast<std::uint8_t>(index);
  }
  // Copies `part` with its top-left corner at (x, y), clipped to this picture.
  void Paste(const Sprite& part, int x, int y) {
    for (int r = 0; r < part.height; ++r) {
      for (int c = 0; c < part.width; ++c) Set(x + c, y + r, part.At(c, r));
    }
  }
  int Pixels() const { return width * height; }
};

// Something the generator refuses: the message names the art and what is wrong.
struct ArtError {
  std::string message;
};

}  // namespace vostek::data
