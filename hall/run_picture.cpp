// The picture as PNG through libpng, written into memory.
#include "hall/run_picture.h"

#include <png.h>

#include <array>

#include "backends/pixels/render.h"

namespace vostek::hall {

namespace {

void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

void NoFlush(png_structp /*png*/) {}

// libpng reports errors by longjmp to the setjmp here; only plain data lives in
// this function (the rows and the output are the caller's).
bool Write(const std::vector<std::uint8_t>& rows, const std::array<png_color, 256>& palette,
           std::vector<std::uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  constexpr png_uint_32 kWidth = kPictureWidth * kPictureScale, kHeight = kPictureHeight * kPictureScale;
  png_set_write_fn(png, &out, Append, NoFlush);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < kHeight; ++y) png_write_row(png, rows.data() + static_cast<std::size_t>(y) * kWidth);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> PicturePng(const RoundPicture& picture) {
  constexpr std::size_t kWidth = kPictureWidth * kPictureScale, kHeight = kPictureHeight * kPictureScale;
  if (picture.pixels.size() != std::size_t{kPictureWidth} * kPictureHeight) return {};
  std::vector<std::uint8_t> rows(kWidth * kHeight);
  for (std::size_t y = 0; y < kHeight; ++y)
    for (std::size_t x = 0; x < kWidth; ++x)
      rows[y * kWidth + x] = picture.pixels[(y / kPictureScale) * kPictureWidth + x / kPictureScale];
  std::array<png_color, 256> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Rgb6& c = picture.palette[i];
    palette[i] = {Expand6(c.r & 63), Expand6(c.g & 63), Expand6(c.b & 63)};
  }
  std::vector<std::uint8_t> out;
  if (!Write(rows, palette, out)) return {};
  return out;
}

}  // namespace vostek::hall
