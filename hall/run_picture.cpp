// The picture: each pixel of the round's frame made a square of kPictureScale,
// written as an indexed PNG in memory with the frame's palette.
#include "hall/run_picture.h"

#include "backends/pixels/png_writer.h"

namespace vostek::hall {

std::vector<std::uint8_t> PicturePng(const RoundPicture& picture) {
  constexpr std::size_t kWidth = kPictureWidth * kPictureScale, kHeight = kPictureHeight * kPictureScale;
  if (picture.pixels.size() != std::size_t{kPictureWidth} * kPictureHeight) return {};
  std::vector<std::uint8_t> rows(kWidth * kHeight);
  for (std::size_t y = 0; y < kHeight; ++y)
    for (std::size_t x = 0; x < kWidth; ++x)
      rows[y * kWidth + x] = picture.pixels[(y / kPictureScale) * kPictureWidth + x / kPictureScale];
  return IndexedPng(kWidth, kHeight, rows, picture.palette.data());
}

}  // namespace vostek::hall
