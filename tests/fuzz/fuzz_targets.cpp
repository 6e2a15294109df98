#include "tests/fuzz/fuzz_targets.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/assets.h"
#include "platform/display.h"
#include "platform/fatal_error.h"

namespace vostek::fuzz {
namespace {

// A broken promise of the reader: stop hard, so the fuzzer reports the input.
void Require(bool holds) {
  if (!holds) std::abort();
}

Bytes Text(std::string_view s) { return {s.begin(), s.end()}; }

Bytes Image(const Bytes& data, int length = -1) {
  const int n = length < 0 ? static_cast<int>(data.size()) : length;
  Bytes file = {0xFD, 0x40, 0x9C, 0x02, 0x00, static_cast<std::uint8_t>(n & 0xFF),
                static_cast<std::uint8_t>((n >> 8) & 0xFF)};
  for (std::uint8_t b : data) file.push_back(b);
  return file;
}

// A record of w x h pixels at data byte `at`, as the sprite file holds them.
void PutRecord(Bytes& data, std::size_t at, int w, int h) {
  if (data.size() < at + 4 + static_cast<std::size_t>(w * h)) data.resize(at + 4 + static_cast<std::size_t>(w * h));
  data[at] = static_cast<std::uint8_t>((8 * w) & 0xFF);
  data[at + 1] = static_cast<std::uint8_t>((8 * w) >> 8);
  data[at + 2] = static_cast<std::uint8_t>(h & 0xFF);
  data[at + 3] = static_cast<std::uint8_t>(h >> 8);
  for (int i = 0; i < w * h; ++i) data[at + 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37);
}

}  // namespace

Outcome PaletteTarget(std::span<const std::uint8_t> data) {
  PaletteReader reader(Bytes(data.begin(), data.end()));
  Outcome outcome;
  try {
    for (; outcome.values < 300; ++outcome.values) reader.ReadPaletteValue();
  } catch (const FatalError& e) {
    Require(e.number == error::kOverflow || e.number == error::kInputPastEnd);
    outcome.error = e.number;
  }
  return outcome;
}

Outcome ImageTarget(std::span<const std::uint8_t> data) {
  Outcome outcome;
  auto store = std::make_unique<SpriteStore>();
  auto picture = std::make_unique<PictureBuffer>();
  Display display;
  display.SetScreenMode(DisplayMode::GraphicsMode256);
  for (std::span<std::int16_t> array : {std::span<std::int16_t>(*store), std::span<std::int16_t>(*picture)}) {
    try {
      LoadImageData(data, array, 1);
    } catch (const FatalError& e) {
      Require(e.number == error::kBadFileMode);
      outcome.error = e.number;
    }
    // Draw what landed in the array, loaded or partly loaded: the record at
    // element 1 and at the indices its first words name, at places its bytes pick.
    const int indices[] = {1, array[1], array[2] & 0x3FFF, static_cast<int>(array.size()) - 2};
    for (std::size_t i = 0; i < std::size(indices); ++i) {
      const int x = data.size() > 7 + i ? data[7 + i] * 2 - 100 : 0;
      const int y = data.size() > 11 + i ? data[11 + i] - 28 : 0;
      for (DrawAction action : {DrawAction::Copy, DrawAction::Xor, DrawAction::Or}) {
        try {
          DrawSprite(display, x, y, array, indices[i], action);
          ++outcome.values;
        } catch (const FatalError& e) {
          Require(e.number == error::kIllegalFunctionCall);
        }
      }
    }
  }
  return outcome;
}

std::vector<Bytes> PaletteSeeds() {
  return {
      Text(" 4144959 \r\n 0 \r\n 63 \r\n"),
      Text("1,2,3\r\n\r\n-1\r\n"),
      Text("&H3F, &O17 &17\r\n1E3\n\r2.5D2\r\n"),
      Text("  7 ,8\r9\n10\x1A" "11"),
      Text(std::string_view("1\0" "2\r\n.5\r\n-2.5\r\n2147483647.5", 28)),
      Text("99999999999999999999 1e-400 0000000000042\r\n"),
  };
}

std::vector<Bytes> ImageSeeds() {
  Bytes sprites;
  PutRecord(sprites, 0, 4, 4);
  PutRecord(sprites, 40, 16, 10);
  PutRecord(sprites, 300, 30, 20);
  Bytes strip;
  PutRecord(strip, 0, 320, 50);
  return {Image(sprites), Image(strip), Image({1, 2, 3}, 10), Image({}), Bytes{0xFD, 0, 0, 0, 0, 0}, Image(sprites, 0xFFFF)};
}

}  // namespace vostek::fuzz
