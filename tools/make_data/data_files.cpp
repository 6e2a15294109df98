// The data files written in the game's formats: palettes, pictures and sprite stores.
#include "tools/make_data/data_files.h"

#include <fstream>
#include <string>

namespace vostek::data {
namespace {

// Replaces any earlier content. A failed open also leaves the stream in a failed state, so the one
// check after the write catches both.
void Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw ArtError{"cannot write " + file.string()};
}

// Low byte first, and bits above the sixteenth are dropped: 0x9C40 becomes 40 9C.
void PutWord(std::vector<std::uint8_t>& bytes, int value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

void WritePaletteFile(const std::filesystem::path& file, std::span<const Colour6> colours) {
  std::string text;
  for (const Colour6& c : colours) text += " " + std::to_string(PaletteValueOf(c)) + " \r\n";
  text += '\x1A';
  Write(file, {text.begin(), text.end()});
}

// Width is stored as eight bits a pixel: a sprite 38 wide and 22 high starts 30 01 16 00, since 8
// * 38 = 304 = 0x130.
std::vector<std::uint8_t> SpriteRecordBytes(const Sprite& sprite) {
  std::vector<std::uint8_t> bytes;
  PutWord(bytes, 8 * sprite.width);
  PutWord(bytes, sprite.height);
  bytes.insert(bytes.end(), sprite.pixels.begin(), sprite.pixels.end());
  return bytes;
}

void WriteImageFile(const std::filesystem::path& file, std::span<const std::uint8_t> data) {
  // The length field is one word, so 65536 bytes would be recorded as 0. Checked before Write,
  // which leaves an existing file untouched on refusal.
  if (data.size() > 0xFFFF) throw ArtError{file.string() + ": more data than an image file can hold"};
  std::vector<std::uint8_t> bytes = {0xFD};
  PutWord(bytes, 0x9C40);  // a segment the arrays could have been saved from
  PutWord(bytes, 0x0002);
  PutWord(bytes, static_cast<int>(data.size()));
  bytes.insert(bytes.end(), data.begin(), data.end());
  Write(file, bytes);
}

}  // namespace vostek::data
