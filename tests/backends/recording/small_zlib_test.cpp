// The web build's small zlib against the real one: what it packs zlib unpacks,
// what zlib packs (at every level, stored to dynamic blocks) it unpacks, in
// pieces of any size, and a stream cut short, changed or of no zlib kind is refused.

#include "backends/recording/small_zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace vostek {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Inputs of the kinds a run's log holds: empty, one byte, noise, runs, and a
// repeated pattern with noise, long enough for matches across the whole window.
std::vector<Bytes> Inputs() {
  std::mt19937 random(7);
  Bytes noise(70000), pattern(300000), runs(5000, 0x42);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  for (std::size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = static_cast<std::uint8_t>((i % 37) * 3 + (random() % 50 == 0 ? random() : 0));
  return {{}, {9}, noise, runs, pattern};
}

Bytes ZlibUnpack(const Bytes& packed, std::size_t size) {
  Bytes out(size + 1);
  uLongf length = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &length, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
  out.resize(length);
  return out;
}

Bytes ZlibPack(const Bytes& bytes, int level) {
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  Bytes out(length);
  EXPECT_EQ(compress2(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), level), Z_OK);
  out.resize(length);
  return out;
}

// Unpacks in pieces of `piece` bytes; none when refused.
std::optional<Bytes> SmallUnpack(const Bytes& packed, std::size_t piece) {
  SmallZlibUnpacker unpacker;
  unpacker.Feed(packed);
  Bytes out;
  for (;;) {
    const std::size_t at = out.size();
    out.resize(at + piece);
    std::size_t produced = 0;
    const auto status = unpacker.Read(out.data() + at, piece, produced);
    out.resize(at + produced);
    if (status == SmallZlibUnpacker::Status::kBad) return std::nullopt;
    if (status == SmallZlibUnpacker::Status::kEnd) return out;
  }
}

TEST(SmallZlib, ZlibUnpacksWhatItPacks) {
  for (const Bytes& input : Inputs()) {
    const Bytes packed = SmallZlibPack(input);
    EXPECT_LE(packed.size(), SmallZlibBound(input.size()));
    EXPECT_EQ(ZlibUnpack(packed, input.size()), input) << input.size() << " bytes";
    EXPECT_EQ(SmallUnpack(packed, 1 << 14), input);
  }
  // A repetitive log packs well.
  const Bytes pattern = Inputs().back();
  EXPECT_LT(SmallZlibPack(pattern).size(), pattern.size() / 4);
}

TEST(SmallZlib, UnpacksWhatZlibPacksInPiecesOfAnySize) {
  for (const Bytes& input : Inputs()) {
    for (const int level : {0, 1, 6, 9}) {
      const Bytes packed = ZlibPack(input, level);
      for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 14, std::size_t{1} << 20})
        EXPECT_EQ(SmallUnpack(packed, piece), input)
            << input.size() << " bytes, level " << level << ", piece " << piece;
    }
  }
}

TEST(SmallZlib, RefusesStreamsCutShortChangedOrOfNoZlibKind) {
  const Bytes input = Inputs().back();
  const Bytes packed = ZlibPack(input, 9);
  for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{2}, packed.size() / 2, packed.size() - 1})
    EXPECT_FALSE(SmallUnpack(Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut)), 1 << 14))
        << "cut at " << cut;
  Bytes changed = packed;
  changed[changed.size() - 2] ^= 1;  // the checksum
  EXPECT_FALSE(SmallUnpack(changed, 1 << 14));
  changed = packed;
  changed[packed.size() / 2] ^= 0x10;  // the codes: refused or caught by the checksum
  EXPECT_FALSE(SmallUnpack(changed, 1 << 14));
  EXPECT_FALSE(SmallUnpack({0x1f, 0x8b, 8, 0, 0, 0}, 1 << 14));     // gzip
  EXPECT_FALSE(SmallUnpack({0x78, 0xbb, 0, 0, 0, 0}, 1 << 14));     // a preset dictionary
  EXPECT_FALSE(SmallUnpack({0x78, 0x9c, 0x07, 0, 0, 0}, 1 << 14));  // block type 3
}

// As zlib does, a stream whose output fills the room exactly has ended (the
// recording's reader asks for exactly the size the log declares).
TEST(SmallZlib, EndsWhenTheOutputFillsTheRoomExactly) {
  for (const Bytes& input : Inputs()) {
    for (const Bytes& packed : {ZlibPack(input, 0), ZlibPack(input, 9), SmallZlibPack(input)}) {
      SmallZlibUnpacker unpacker;
      unpacker.Feed(packed);
      Bytes out(input.size());
      std::size_t produced = 0;
      EXPECT_EQ(unpacker.Read(out.data(), out.size(), produced), SmallZlibUnpacker::Status::kEnd) << input.size();
      EXPECT_EQ(produced, input.size());
      EXPECT_EQ(out, input);
    }
  }
}

TEST(SmallZlib, GivesALongStreamInPiecesWithoutUnpackingItAll) {
  const Bytes zeros(50 << 20, 0);
  const Bytes packed = ZlibPack(zeros, 9);
  SmallZlibUnpacker unpacker;
  unpacker.Feed(packed);
  std::uint8_t piece[4096];
  std::size_t produced = 0;
  EXPECT_EQ(unpacker.Read(piece, sizeof piece, produced), SmallZlibUnpacker::Status::kMore);
  EXPECT_EQ(produced, sizeof piece);
  EXPECT_LT(unpacker.Consumed(), packed.size());
}

}  // namespace
}  // namespace vostek
