// Golden pictures: a frame as PNG, compared pixel for pixel, the failure's pictures written.
#include "tests/support/golden.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "backends/pixels/png_writer.h"

namespace vostek::test {

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

// The picture as 8-bit RGB; false with the reason when it cannot be read.
bool ReadPng(const std::filesystem::path& file, Picture& out, std::string& why) {
  // libpng's simplified reader needs the version set before its first call. The begin call reads
  // only the header, which gives the size; the pixels are decoded by the finish call into a buffer
  // allocated in between.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
    why = image.message;
    png_image_free(&image);
    return false;
  }
  // Asking for RGB here makes libpng convert palette, grey or 16-bit files to three bytes a pixel,
  // so the encoding of a file does not affect the comparison. It must come before PNG_IMAGE_SIZE,
  // which is worked out from the format.
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) {
    why = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool WriteRgbPng(const std::filesystem::path& file, const Picture& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.width);
  image.height = static_cast<png_uint_32>(p.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, file.c_str(), 0, p.rgb.data(), 0, nullptr) != 0;
}

// Blackens the masked parts; done to both pictures, it makes those pixels equal. Each mask is
// clipped to the picture: x = -2 with w = 5 clears columns 0 to 2, and a mask wholly outside
// clears nothing.
void Blank(Picture& p, const std::vector<Mask>& masks) {
  for (const Mask& m : masks) {
    for (int y = std::max(0, m.y); y < std::min(p.height, m.y + m.h); ++y) {
      for (int x = std::max(0, m.x); x < std::min(p.width, m.x + m.w); ++x) {
        const auto at =
            3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x));
        p.rgb[at] = p.rgb[at + 1] = p.rgb[at + 2] = 0;
      }
    }
  }
}

}  // namespace

GoldenResult CompareWithGolden(const FrameView& frame, const std::string& name, const std::filesystem::path& goldenDir,
                               const std::filesystem::path& outDir, const std::vector<Mask>& masks) {
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  const auto golden = goldenDir / (name + ".png");
  const auto actualFile = outDir / (name + ".actual.png");
  // Written before anything is compared, so the later failure messages can point to this file.
  // Reading it back puts both pictures through the same decoder.
  if (!WriteFramePng(frame, actualFile)) return {false, "cannot write " + actualFile.string()};
  const char* write = std::getenv("VOSTEK_WRITE_GOLDEN");
  // Only the exact value 1 replaces the golden picture; any other value compares as usual. The
  // copy is taken before masking, so it keeps the masked pixels.
  if (write != nullptr && std::string(write) == "1") {
    std::filesystem::copy_file(actualFile, golden, std::filesystem::copy_options::overwrite_existing, ec);
    return {!ec, ec ? "cannot write " + golden.string() : "written " + golden.string()};
  }
  Picture actual, expected;
  std::string why;
  if (!ReadPng(actualFile, actual, why)) return {false, "cannot read back " + actualFile.string() + ": " + why};
  if (!std::filesystem::exists(golden, ec))
    return {false, "the golden picture " + golden.string() + " is missing; the actual one is " + actualFile.string()};
  if (!ReadPng(golden, expected, why))
    return {false, "the golden picture " + golden.string() + " is damaged (" + why + "); the actual one is " +
                       actualFile.string()};
  // The loop below uses one index for both buffers, so the sizes must agree before it runs.
  if (expected.width != actual.width || expected.height != actual.height) {
    return {false, name + ": the golden picture is " + std::to_string(expected.width) + "x" +
                       std::to_string(expected.height) + ", the screen " + std::to_string(actual.width) + "x" +
                       std::to_string(actual.height) + "; the actual picture is " + actualFile.string()};
  }
  Blank(actual, masks);
  Blank(expected, masks);
  // Copied after blanking, so masked parts stay black in the difference picture too.
  Picture diff = actual;
  int differing = 0, firstX = -1, firstY = -1;
  for (std::size_t i = 0; i < actual.rgb.size(); i += 3) {
    const bool same = actual.rgb[i] == expected.rgb[i] && actual.rgb[i + 1] == expected.rgb[i + 1] &&
                      actual.rgb[i + 2] == expected.rgb[i + 2];
    if (same) {
      // Matching pixels drop to a quarter of their brightness, 200 to 50, so that the red ones
      // stand out.
      for (std::size_t k = 0; k < 3; ++k) diff.rgb[i + k] = static_cast<std::uint8_t>(diff.rgb[i + k] / 4);
      continue;
    }
    // The scan runs row by row, so the first difference is the leftmost in the topmost differing
    // row. With a width of 320, i = 1929 is pixel 643, hence (3, 2).
    if (differing++ == 0) {
      firstX = static_cast<int>(i / 3) % actual.width;
      firstY = static_cast<int>(i / 3) / actual.width;
    }
    diff.rgb[i] = 255;
    diff.rgb[i + 1] = 0;
    diff.rgb[i + 2] = 0;
  }
  if (differing == 0) return {true, {}};
  const auto diffFile = outDir / (name + ".diff.png");
  WriteRgbPng(diffFile, diff);
  return {false, name + ": " + std::to_string(differing) + " pixels differ from " + golden.string() +
                     ", the first at (" + std::to_string(firstX) + ", " + std::to_string(firstY) + "); actual " +
                     actualFile.string() + ", difference " + diffFile.string()};
}

}  // namespace vostek::test
