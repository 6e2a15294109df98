#pragma once
// The file readers' fuzz targets: any bytes end in values or a FatalError of the
// reader's own kinds, never in a crash, an overrun or undefined behaviour. Used
// by the libFuzzer programs and by a short deterministic run in the test suite.

#include <cstdint>
#include <span>
#include <vector>

namespace vostek::fuzz {

using Bytes = std::vector<std::uint8_t>;

// What one input came to, for the deterministic run's tally.
struct Outcome {
  int values = 0;  // values read, or records loaded and drawn
  int error = 0;   // the FatalError that ended it, 0 for none
};

// PaletteReader over the bytes, up to 300 values; only errors 6 and 62 may end it.
Outcome PaletteTarget(std::span<const std::uint8_t> data);
// The bytes as an ImageFile loaded into a SpriteStore and into a PictureBuffer,
// then sprites drawn from what was loaded; only errors 54 (loading) and 5
// (drawing) may come of it.
Outcome ImageTarget(std::span<const std::uint8_t> data);

std::vector<Bytes> PaletteSeeds();
std::vector<Bytes> ImageSeeds();

}  // namespace vostek::fuzz
