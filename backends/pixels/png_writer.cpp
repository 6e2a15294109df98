// PNG through libpng. Graphics frames are palette indices already, so they are
// stored as such: a 320x200 screen is some kilobytes, and the colours are the
// palette's exactly.

#include "backends/pixels/png_writer.h"

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "backends/pixels/render.h"

namespace vostek {

namespace {

// Gathers what libpng needs for either kind of picture, palette indices or RGB triples, so that
// one function encodes both, whether for a stream or for memory. The row and palette pointers are
// borrowed: the caller's buffers must stay alive and unmoved until WritePicture returns.
struct Picture {
  png_uint_32 width = 0, height = 0;
  bool indexed = false;
  bool tallPixels = false;             // 320x200: pixels 5 wide to 6 high
  const png_byte* rows = nullptr;      // height rows of width (indexed) or width * 3 bytes
  const png_color* palette = nullptr;  // 256 entries when indexed
};

// Where libpng's bytes go: an open stream, or a buffer in memory.
void ToFile(png_structp png, png_bytep data, png_size_t size) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp in WritePicture, which frees libpng's
  // structs and returns false.
  if (std::fwrite(data, 1, size, file) != size) png_error(png, "write error");
}
void FlushFile(png_structp png) { std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))); }
void ToMemory(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
// Passed instead of null, for which libpng would fall back on its own stdio flush and take the
// vector for a FILE.
void NoFlush(png_structp /*png*/) {}

// libpng reports errors by longjmp to the setjmp here; only plain data lives in
// this function, so nothing is skipped that needed its destructor.
bool WritePicture(const Picture& p, void* sink, png_rw_ptr write, png_flush_ptr flush) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Set once both structs exist, so that an error in any call below frees the two of them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, write, flush);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, p.width, p.height, 8, p.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (p.indexed) png_set_PLTE(png, info, p.palette, 256);
  // Six pixels to a unit across and five down make each pixel 5 wide to 6 high: 320 * 5 to 200 * 6
  // is 1600 to 1200, or 4:3. Like the palette, this must be set before png_write_info, which
  // writes it ahead of the rows.
  if (p.tallPixels) png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  const png_uint_32 stride = p.indexed ? p.width : p.width * 3;
  for (png_uint_32 y = 0; y < p.height; ++y) png_write_row(png, p.rows + static_cast<std::size_t>(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The VGA's six bits a channel as PNG's eight.
std::array<png_color, 256> PngPalette(const Rgb6* palette) {
  std::array<png_color, 256> out{};
  // Without a palette every entry stays black.
  if (palette == nullptr) return out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Rgb6& c = palette[i];
    // The mask keeps the result within a byte: 63 gives 255, but an unmasked 64 would give 259,
    // cut down to 3.
    out[i] = {Expand6(c.r & 63), Expand6(c.g & 63), Expand6(c.b & 63)};
  }
  return out;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool WriteFramePng(const FrameView& frame, std::FILE* out) {
  const RenderSize size = FrameSize(frame);
  if (size.width <= 0 || size.height <= 0) return false;
  const auto count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);

  Picture picture;
  picture.width = static_cast<png_uint_32>(size.width);
  picture.height = static_cast<png_uint_32>(size.height);
  std::vector<png_byte> bytes;
  std::array<png_color, 256> palette{};
  if (frame.mode != DisplayMode::TextMode) {
    picture.indexed = true;
    picture.tallPixels = size.width == 320 && size.height == 200;
    palette = PngPalette(frame.palette);
    bytes.assign(count, 0);
    // A graphics frame without pixels is written as a full picture of index 0.
    if (frame.pixels != nullptr) bytes.assign(frame.pixels, frame.pixels + count);
    picture.palette = palette.data();
  } else {
    std::vector<std::uint32_t> pixels(count);
    RenderFrame(frame, pixels);
    bytes.reserve(count * 3);
    for (const std::uint32_t p : pixels) {
      // Red, green and blue in the order PNG stores them; the unused top byte of XRGB is dropped,
      // so 0x00AA5500 becomes AA 55 00.
      bytes.push_back(static_cast<png_byte>(p >> 16));
      bytes.push_back(static_cast<png_byte>(p >> 8));
      bytes.push_back(static_cast<png_byte>(p));
    }
  }
  picture.rows = bytes.data();
  // A write that stdio only buffered may fail as late as the flush, so success is reported only
  // after it.
  return WritePicture(picture, out, ToFile, FlushFile) && std::fflush(out) == 0 && std::ferror(out) == 0;
}

std::vector<std::uint8_t> IndexedPng(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                                     const Rgb6* palette) {
  // Multiplied as std::size_t, since two 32-bit sizes could wrap where that type is wider. An
  // exact match keeps the row reads inside `pixels`.
  if (width == 0 || height == 0 || pixels.size() != std::size_t{width} * height) return {};
  const std::array<png_color, 256> colours = PngPalette(palette);
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.indexed = true;
  picture.rows = pixels.data();
  picture.palette = colours.data();
  std::vector<std::uint8_t> out;
  if (!WritePicture(picture, &out, ToMemory, NoFlush)) return {};
  return out;
}

bool WriteFramePng(const FrameView& frame, const std::filesystem::path& file) {
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
  if (!out) return false;
  const bool written = WriteFramePng(frame, out.get());
  // Released first so that the file is closed just once, here, where a failing close still counts.
  // It is closed even when the writing failed.
  return std::fclose(out.release()) == 0 && written;
}

}  // namespace vostek
