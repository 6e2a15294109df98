#pragma once
// The game's file formats as the generator writes them: PaletteFiles in the form
// PRINT # gives a number on its own line, and memory-image files (BSAVE) holding
// SpriteRecords.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "tools/make_data/palette_table.h"
#include "tools/make_data/sprite.h"

namespace vostek::data {

// One value a line, " 4144959 " and a DOS line end, the file closed by byte 26.
void WritePaletteFile(const std::filesystem::path& file, std::span<const Colour6> colours);

// A SpriteRecord: width in bits, height, then the pixels, words little-endian.
std::vector<std::uint8_t> SpriteRecordBytes(const Sprite& sprite);

// Marker 0xFD, the segment and offset the image is said to come from, the length,
// then the data.
void WriteImageFile(const std::filesystem::path& file, std::span<const std::uint8_t> data);

}  // namespace vostek::data
