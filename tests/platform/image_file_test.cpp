// Memory-image files loaded into word arrays: where the bytes land, and every way
// a file is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/fatal_error.h"
#include "tests/support/fatal_error_of.h"
#include "tests/support/files.h"

namespace vostek {
namespace {

// Builds image files as byte vectors and checks how LoadImageData stores them as little-endian
// words from a given element on, or refuses them with kBadFileMode. The ImageLoad tests fill the
// array with kUntouched first, so an element that still holds it was not written. A bad header or
// too much data leaves the array as it was, while a file shorter than its length field stores what
// it has before failing. The disk fixture runs LoadImageFile on the same kind of bytes.
constexpr std::int16_t kUntouched = 0x5A5A;

// The header is seven bytes: the marker, then segment, offset and length, each low byte first. A
// length of -1 takes the real data size; another value makes the field disagree with the data, as
// the short-data test needs.
std::vector<std::uint8_t> ImageFile(const std::vector<std::uint8_t>& data, int length = -1,
                                    std::uint16_t segment = 0x9C40, std::uint16_t offset = 2,
                                    std::uint8_t marker = 0xFD) {
  const auto n = static_cast<std::uint16_t>(length < 0 ? static_cast<int>(data.size()) : length);
  std::vector<std::uint8_t> file = {marker,
                                    static_cast<std::uint8_t>(segment & 0xFF),
                                    static_cast<std::uint8_t>(segment >> 8),
                                    static_cast<std::uint8_t>(offset & 0xFF),
                                    static_cast<std::uint8_t>(offset >> 8),
                                    static_cast<std::uint8_t>(n & 0xFF),
                                    static_cast<std::uint8_t>(n >> 8)};
  for (std::uint8_t b : data) file.push_back(b);
  return file;
}

class ImageLoad : public ::testing::Test {
 protected:
  ImageLoad() { words_.fill(kUntouched); }
  std::array<std::int16_t, 8> words_{};
};

TEST_F(ImageLoad, StoresBytesFromTheLowByteOfTheFirstElementOn) {
  LoadImageData(ImageFile({0x01, 0x02, 0x03, 0x84, 0x05}), words_, 1);
  EXPECT_EQ(words_[0], kUntouched);
  EXPECT_EQ(words_[1], 0x0201);
  // 0x8403 is negative as an int16_t and would not equal the int literal, hence the cast.
  EXPECT_EQ(static_cast<std::uint16_t>(words_[2]), 0x8403);
  // An odd length sets only the low byte of the last element.
  EXPECT_EQ(static_cast<std::uint16_t>(words_[3]), 0x5A05);
  EXPECT_EQ(words_[4], kUntouched);
}

TEST_F(ImageLoad, SegmentAndOffsetAreIgnored) {
  for (int value : {0x0000, 0x0001, 0x7FFF, 0xFFFF, 0xA000}) {
    const auto field = static_cast<std::uint16_t>(value);
    words_.fill(kUntouched);
    // The offset is the complement of the segment, 0xFFFE for 0x0001, so both fields change in
    // each round.
    LoadImageData(ImageFile({0x11, 0x22}, -1, field, static_cast<std::uint16_t>(field ^ 0xFFFF)), words_, 2);
    EXPECT_EQ(words_[2], 0x2211) << field;
  }
}

TEST_F(ImageLoad, BytesAfterTheDataAreIgnoredAndEmptyDataStoresNothing) {
  // The length field says 2, so bytes 0x03 and 0x04 stay unread and element 2 keeps its fill.
  LoadImageData(ImageFile({0x01, 0x02, 0x03, 0x04}, 2), words_, 1);
  EXPECT_EQ(words_[1], 0x0201);
  EXPECT_EQ(words_[2], kUntouched);
  LoadImageData(ImageFile({}), words_, 5);
  EXPECT_EQ(words_[5], kUntouched);
}

TEST_F(ImageLoad, DataExactlyFillingTheRoomFits) {
  std::vector<std::uint8_t> data(14, 0x33);  // elements 1 to 7
  LoadImageData(ImageFile(data), words_, 1);
  EXPECT_EQ(words_[0], kUntouched);
  EXPECT_TRUE(std::all_of(words_.begin() + 1, words_.end(), [](std::int16_t w) { return w == 0x3333; }));
}

TEST_F(ImageLoad, RefusedFilesStoreNothing) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
  };
  // Six bytes are one short of a header. From element 1 on, seven words leave room for 14 bytes,
  // so 15 are refused before the first is stored.
  const Case cases[] = {
      {"marker FE", ImageFile({1, 2}, -1, 0, 0, 0xFE)},
      {"marker 00", ImageFile({1, 2}, -1, 0, 0, 0x00)},
      {"six bytes", std::vector<std::uint8_t>{0xFD, 0, 0, 0, 0, 2}},
      {"empty", {}},
      {"one byte past the room", ImageFile(std::vector<std::uint8_t>(15, 0x44))},
      {"length FFFF", ImageFile(std::vector<std::uint8_t>(16, 0x44), 0xFFFF)},
  };
  for (const Case& c : cases) {
    words_.fill(kUntouched);
    EXPECT_EQ(ErrorOf([&] { LoadImageData(c.file, words_, 1); }), error::kBadFileMode) << c.name;
    EXPECT_TRUE(std::all_of(words_.begin(), words_.end(), [](std::int16_t w) { return w == kUntouched; })) << c.name;
  }
}

TEST_F(ImageLoad, ShortDataKeepsTheBytesThatWereThereThenFails) {
  // The stated 10 bytes fit the room of 14, so loading starts and fails only when the data ends
  // after three.
  EXPECT_EQ(ErrorOf([&] { LoadImageData(ImageFile({0x01, 0x02, 0x03}, 10), words_, 1); }), error::kBadFileMode);
  EXPECT_EQ(words_[1], 0x0201);
  // The third byte went into the low half; the high half is still 0x5A from the fill.
  EXPECT_EQ(static_cast<std::uint16_t>(words_[2]), 0x5A03);
  EXPECT_EQ(words_[3], kUntouched);
}

TEST_F(ImageLoad, OversizedDataNeverRunsPastTheGivenArray) {
  // The destination is a window into a larger array; the words after it are guards.
  std::array<std::int16_t, 12> all{};
  all.fill(kUntouched);
  // Elements 1 to 5 of the window take 10 bytes. Eleven must be refused although the array behind
  // the window has space for them.
  const std::span<std::int16_t> window(all.data(), 6);
  EXPECT_EQ(ErrorOf([&] { LoadImageData(ImageFile(std::vector<std::uint8_t>(11, 0x77)), window, 1); }),
            error::kBadFileMode);
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](std::int16_t w) { return w == kUntouched; }));
  LoadImageData(ImageFile(std::vector<std::uint8_t>(10, 0x77)), window, 1);
  EXPECT_EQ(all[5], 0x7777);
  EXPECT_EQ(all[6], kUntouched);
}

TEST(ImageRooms, SpriteStoreAndPictureBufferTakeTheirFullRoomAndNoMore) {
  auto store = std::make_unique<SpriteStore>();
  // 19374 bytes are 9687 words, which fill elements 1 to 9687; element 0 keeps the zero from
  // make_unique.
  LoadImageData(ImageFile(std::vector<std::uint8_t>(19374, 1)), *store, 1);
  EXPECT_EQ((*store)[9687], 0x0101);
  EXPECT_EQ((*store)[0], 0);
  EXPECT_EQ(ErrorOf([&] { LoadImageData(ImageFile(std::vector<std::uint8_t>(19375, 1)), *store, 1); }),
            error::kBadFileMode);
  auto picture = std::make_unique<PictureBuffer>();
  // 64000 bytes are 32000 words, so element 32000 is the last one filled and one more byte is
  // refused.
  LoadImageData(ImageFile(std::vector<std::uint8_t>(64000, 2)), *picture, 1);
  EXPECT_EQ((*picture)[32000], 0x0202);
  EXPECT_EQ(ErrorOf([&] { LoadImageData(ImageFile(std::vector<std::uint8_t>(64001, 2)), *picture, 1); }),
            error::kBadFileMode);
}

class ImageFileOnDisk : public ::testing::Test {
 protected:
  ImageFileOnDisk() { folder_ = temp_.Path(); }
  std::filesystem::path Write(const std::vector<std::uint8_t>& bytes) {
    auto path = folder_ / "IMAGE.PIC";
    test::WriteBytes(path, bytes);
    return path;
  }
  vostek::test::TempFolder temp_;
  std::filesystem::path folder_;
  std::array<std::int16_t, 4> words_{};
};

TEST_F(ImageFileOnDisk, LoadsAndRefusesAsInMemory) {
  // This array starts as zeros, not kUntouched, so the odd third byte reads back as 0x0030.
  LoadImageFile(Write(ImageFile({0x10, 0x20, 0x30})), words_, 1);
  EXPECT_EQ(words_[1], 0x2010);
  EXPECT_EQ(words_[2], 0x0030);
  EXPECT_EQ(ErrorOf([&] { LoadImageFile(Write({0xFD, 1, 2, 3, 4, 5}), words_, 1); }), error::kBadFileMode);
  EXPECT_EQ(ErrorOf([&] { LoadImageFile(folder_ / "MISSING.PIC", words_, 1); }), error::kFileNotFound);
}

}  // namespace
}  // namespace vostek
