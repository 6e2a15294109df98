#pragma once
// Reduces a true-colour picture to a palette of at most N VGA colours (6-bit
// intensities) by weighted k-means over its colours; the palette comes out sorted
// from dark to light.

#include <vector>

#include "tools/make_data/palette_table.h"
#include "tools/make_data/sprite.h"

namespace vostek::data {

// A colour in linear-ish 0..1 channels as the drawing code mixes it.
struct Rgb {
  double r = 0, g = 0, b = 0;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
};

struct Quantized {
  Sprite indices;                // width x height palette indices
  std::vector<Colour6> palette;  // at most the requested count, darkest first
};

Quantized Quantize(const Picture& picture, int colours);

}  // namespace vostek::data
