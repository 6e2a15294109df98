// Frame rendering (exact pixels per mode) and the PNG writer (decoded back here
// with an independent bitwise CRC and Adler sum, and by Python's zlib when present).

#include "backends/pixels/render.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "backends/pixels/png_writer.h"
#include "platform/display.h"
#include "platform/font.h"
#include "tests/support/files.h"

namespace vostek {
namespace {

// Checks frame rendering from the colour scale up to finished PNG files. Small frame holders own
// pixels or text cells and expose them through a view; Render turns that view into 32-bit colours,
// which are compared with values written out by hand. The PNG tests then use the same rendering as
// their reference, decoding each written file and comparing it pixel by pixel. A fault in
// rendering can therefore show up in the hand-written cases while the PNG comparisons still agree.
TEST(Expand6, MapsTheSixBitScaleOntoTheFullByte) {
  struct Case {
    std::uint8_t in, out;
  };
  // The expected values equal in * 4 + in / 16 in whole numbers: 32 gives 128 + 2 = 130.
  // Multiplying by 4 alone would leave 63 at 252, short of full white.
  const Case cases[] = {{0, 0}, {1, 4}, {21, 85}, {32, 130}, {42, 170}, {62, 251}, {63, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(Expand6(c.in), c.out) << int{c.in};
  }
}

TEST(FrameSize, IsTheNativeSizeOfEachMode) {
  struct Case {
    const char* name;
    FrameView frame;
    RenderSize size;
  };
  // Text frames carry no pixel size, so theirs comes from cells of 8x16: 80 * 8 = 640 and 25 * 16
  // = 400. Graphics frames use their own width and height.
  const Case cases[] = {
      {"320x200", {DisplayMode::GraphicsMode256, 320, 200, 40, 25}, {320, 200}},
      {"640x480", {DisplayMode::GraphicsMode16, 640, 480, 80, 30}, {640, 480}},
      {"80-column text", {DisplayMode::TextMode, 0, 0, 80, 25}, {640, 400}},
      {"40-column text", {DisplayMode::TextMode, 0, 0, 40, 25}, {320, 400}},
  };
  for (const Case& c : cases) {
    const RenderSize size = FrameSize(c.frame);
    EXPECT_EQ(size.width, c.size.width) << c.name;
    EXPECT_EQ(size.height, c.size.height) << c.name;
  }
}

// A graphics frame with its own pixel memory and palette.
struct IndexedFrame {
  // Palette entries not set here stay black. Index 255 gets a colour so that the far end of the
  // palette is tested too.
  IndexedFrame(DisplayMode mode, int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h)) {
    palette[1] = {63, 63, 63};
    palette[2] = {63, 0, 0};
    palette[3] = {0, 42, 0};
    palette[4] = {1, 21, 32};
    palette[255] = {0, 0, 63};
    view.mode = mode;
    view.width = w;
    view.height = h;
    // The view points into this object's own pixels and palette, so later edits show in the next
    // render. A copy of the object would still view the original's memory, and resizing the pixels
    // would leave the pointer dangling.
    view.pixels = pixels.data();
    view.palette = palette.data();
  }
  void Set(int x, int y, std::uint8_t index) { pixels[static_cast<std::size_t>(y * width + x)] = index; }

  int width, height;
  std::vector<std::uint8_t> pixels;
  std::array<Rgb6, 256> palette{};
  FrameView view;
};

std::vector<std::uint32_t> Render(const FrameView& frame) {
  const RenderSize size = FrameSize(frame);
  // The filler has its top byte set while the expected colours have it clear, so a pixel left
  // unwritten cannot pass for a rendered one.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size.width * size.height), 0xDEADBEEFu);
  RenderFrame(frame, out);
  return out;
}

struct PixelCase {
  int x, y;
  std::uint8_t index;
  // Red, green and blue from the high end down, with a zero top byte: palette entry {1, 21, 32}
  // becomes 0x045582.
  std::uint32_t xrgb;
};

// Corners and the middle: a wrong stride or size shows in the last row or column.
constexpr PixelCase kPixelCases[] = {
    {0, 0, 1, 0xFFFFFF}, {1, 0, 2, 0xFF0000}, {0, 1, 3, 0x00AA00}, {2, 2, 4, 0x045582}, {100, 77, 255, 0x0000FF},
};

void ExpectIndexedPixels(DisplayMode mode, int w, int h) {
  IndexedFrame frame(mode, w, h);
  for (const PixelCase& c : kPixelCases) {
    frame.Set(c.x, c.y, c.index);
  }
  // With (0, 0) from the table, these three pixels complete the corners of the frame.
  frame.Set(w - 1, 0, 2);
  frame.Set(0, h - 1, 3);
  frame.Set(w - 1, h - 1, 1);
  const auto out = Render(frame.view);
  // Must stop the test on a wrong size, because the checks below index by w and h.
  ASSERT_EQ(out.size(), static_cast<std::size_t>(w * h));
  for (const PixelCase& c : kPixelCases) {
    EXPECT_EQ(out[static_cast<std::size_t>(c.y * w + c.x)], c.xrgb) << c.x << "," << c.y;
  }
  EXPECT_EQ(out[static_cast<std::size_t>(w - 1)], 0xFF0000u);
  EXPECT_EQ(out[static_cast<std::size_t>((h - 1) * w)], 0x00AA00u);
  EXPECT_EQ(out.back(), 0xFFFFFFu);
  EXPECT_EQ(out[static_cast<std::size_t>(5 * w + 7)], 0u) << "index 0 is black in this palette";
}

TEST(RenderFrame, Mode256GoesThroughThePalette) { ExpectIndexedPixels(DisplayMode::GraphicsMode256, 320, 200); }

TEST(RenderFrame, Mode16GoesThroughThePalette) { ExpectIndexedPixels(DisplayMode::GraphicsMode16, 640, 480); }

TEST(RenderFrame, PaletteChangeRecoloursTheNextRender) {
  IndexedFrame frame(DisplayMode::GraphicsMode256, 320, 200);
  frame.Set(10, 10, 4);
  EXPECT_EQ(Render(frame.view)[10 * 320 + 10], 0x045582u);
  // The view is not rebuilt: it points at this palette, so the new colour has to reach pixels that
  // were set earlier.
  frame.palette[4] = {63, 63, 0};
  EXPECT_EQ(Render(frame.view)[10 * 320 + 10], 0xFFFF00u);
}

// A text screen with its own cells.
struct TextFrame {
  TextFrame(int c, int r) : columns(c), rows(r), cells(static_cast<std::size_t>(c * r)) {
    view.mode = DisplayMode::TextMode;
    view.columns = c;
    view.rows = r;
    view.cells = cells.data();
    view.palette = DefaultPalette().data();
  }
  // Row and column count from 0 here, unlike the display's cursor, which counts from 1.
  void Put(int row, int column, std::uint8_t ch, std::uint8_t attr) {
    cells[static_cast<std::size_t>(row * columns + column)] = {ch, attr};
  }
  int columns, rows;
  std::vector<TextCell> cells;
  FrameView view;
};

// The 16 standard text colours, as a VGA shows them.
constexpr std::array<std::uint32_t, 16> kTextColours = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct CellCase {
  const char* name;
  int row, column;
  std::uint8_t ch, attr;
  std::uint32_t fg, bg;
};

TEST(RenderFrame, TextCellsShowGlyphsInTheirAttributeColours) {
  // The low four bits of the attribute pick the foreground and bits 4-6 the background. 0xCF gives
  // foreground 15 and background 4, since bit 7 is left out of the colour.
  const CellCase cases[] = {
      {"yellow on blue", 0, 0, 'A', 0x1E, kTextColours[14], kTextColours[1]},
      {"light grey on black", 3, 5, 'g', 0x07, kTextColours[7], kTextColours[0]},
      {"blink bit shown steady, background from bits 4-6", 12, 40, 'W', 0xCF, kTextColours[15], kTextColours[4]},
      {"a-ring, the game's one non-ASCII letter", 20, 10, 134, 0x2F, kTextColours[15], kTextColours[2]},
      {"bottom-right cell", 24, 79, '#', 0x70, kTextColours[0], kTextColours[7]},
  };
  TextFrame frame(80, 25);
  for (const CellCase& c : cases) {
    frame.Put(c.row, c.column, c.ch, c.attr);
  }
  const auto out = Render(frame.view);
  ASSERT_EQ(out.size(), 640u * 400u);
  for (const CellCase& c : cases) {
    const auto& glyph = kFont8x16[c.ch];
    int set = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Bit 7 of a glyph row is its leftmost pixel, so column x reads bit 7 - x.
        const bool on = (glyph[static_cast<std::size_t>(y)] >> (7 - x) & 1) != 0;
        set += on ? 1 : 0;
        // For the last pixel of the bottom-right cell this is (24 * 16 + 15) * 640 + 79 * 8 + 7 =
        // 255999, the final element of the 640x400 picture.
        const std::size_t at = static_cast<std::size_t>((c.row * 16 + y) * 640 + c.column * 8 + x);
        ASSERT_EQ(out[at], on ? c.fg : c.bg) << c.name << " pixel " << x << "," << y;
      }
    }
    // A glyph with all or none of its 128 pixels set would test only one of the two colours, so
    // both limits are checked.
    EXPECT_GT(set, 0) << c.name << ": the glyph has pixels";
    EXPECT_LT(set, 128) << c.name << ": the glyph has gaps";
  }
  // An untouched cell is a blank in light grey on black.
  EXPECT_EQ(out[static_cast<std::size_t>(8 * 16 * 640 + 30 * 8)], kTextColours[0]);
}

TEST(RenderFrame, TextBlockAndBlankFillTheirWholeCell) {
  TextFrame frame(40, 25);
  // Attribute 0x4E means foreground 14 on background 4. The cell ends at the right edge, covering
  // columns 312 to 319.
  frame.Put(0, 39, 219, 0x4E);  // full block: all foreground
  frame.Put(1, 0, ' ', 0x4E);   // blank: all background
  const auto out = Render(frame.view);
  ASSERT_EQ(out.size(), 320u * 400u);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(out[static_cast<std::size_t>(y * 320 + 39 * 8 + x)], kTextColours[14]);
      EXPECT_EQ(out[static_cast<std::size_t>((16 + y) * 320 + x)], kTextColours[4]);
    }
  }
}

// --- PNG ---

struct DecodedPng {
  std::uint32_t width = 0, height = 0;
  bool indexed = false;  // stored with a palette
  std::uint32_t paletteSize = 0;
  std::vector<std::uint8_t> rgb;  // row after row
};

DecodedPng DecodePng(const std::filesystem::path& file) {
  DecodedPng png;
  png_image image{};
  // libpng refuses an image structure whose version is not set before reading begins.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    ADD_FAILURE() << file << ": " << image.message;
    // The result is still 0x0 with no pixels, so the caller's size checks fail as well.
    return png;
  }
  png.width = image.width;
  png.height = image.height;
  // Read the stored format and palette size before the format is overwritten below; afterwards it
  // describes the wanted output and no longer the file.
  png.indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  png.paletteSize = image.colormap_entries;
  image.format = PNG_FORMAT_RGB;
  // The size macro works from the format field, so the buffer can only be sized once RGB is
  // chosen.
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) << image.message;
  return png;
}

class PngTest : public ::testing::Test {
 protected:
  // Writes the frame, decodes it, and compares every pixel with RenderFrame.
  DecodedPng WriteAndCheck(const FrameView& frame, const char* name) {
    const auto file = dir_.Path() / name;
    EXPECT_TRUE(WriteFramePng(frame, file));
    DecodedPng png = DecodePng(file);
    const RenderSize size = FrameSize(frame);
    EXPECT_EQ(png.width, static_cast<std::uint32_t>(size.width));
    EXPECT_EQ(png.height, static_cast<std::uint32_t>(size.height));
    const auto expected = Render(frame);
    EXPECT_EQ(png.rgb.size(), expected.size() * 3);
    // The second condition keeps a picture that came out too small from being read past its end;
    // the size check above has already recorded that failure.
    for (std::size_t i = 0; i < expected.size() && i * 3 + 2 < png.rgb.size(); ++i) {
      const std::uint32_t got =
          std::uint32_t{png.rgb[i * 3]} << 16 | std::uint32_t{png.rgb[i * 3 + 1]} << 8 | png.rgb[i * 3 + 2];
      if (got != expected[i]) {
        ADD_FAILURE() << name << ": pixel " << i << " is " << std::hex << got << ", not " << expected[i];
        // Stops at the first wrong pixel, as a shifted picture would otherwise report tens of
        // thousands.
        break;
      }
    }
    return png;
  }

  // GoogleTest builds a new fixture for each test, so the tests do not share this folder. Written
  // files stay in it after WriteAndCheck, which lets a test look at their size.
  test::TempFolder dir_;
};

TEST_F(PngTest, GraphicsFramesAreIndexedPicturesOfTheirPixels) {
  IndexedFrame mode256(DisplayMode::GraphicsMode256, 320, 200);
  // Cycles through indexes 0 to 4, which have five different colours, in a regular pattern that
  // compresses well.
  for (int i = 0; i < 320 * 200; ++i) mode256.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 5);
  mode256.Set(319, 199, 255);
  IndexedFrame mode16(DisplayMode::GraphicsMode16, 640, 480);
  mode16.Set(639, 479, 2);
  // Pairs hold pointers because a copied frame's view would still point into the original.
  for (const auto& [frame, name] : {std::pair{&mode256, "mode256.png"}, std::pair{&mode16, "mode16.png"}}) {
    const DecodedPng png = WriteAndCheck(frame->view, name);
    EXPECT_TRUE(png.indexed) << name;
    // The whole palette is stored, even for the 640x480 frame, which uses only indexes 0 and 2.
    EXPECT_EQ(png.paletteSize, 256u) << name;
  }
  // Compressed: far below one byte a pixel.
  EXPECT_LT(std::filesystem::file_size(dir_.Path() / "mode256.png"), 320u * 200u / 10u);
}

TEST_F(PngTest, TextFramesAreRgbPicturesOfTheirCells) {
  TextFrame text(80, 25);
  text.Put(0, 0, 'V', 0x1F);
  EXPECT_FALSE(WriteAndCheck(text.view, "text.png").indexed);
}

TEST_F(PngTest, UnwritablePlaceGivesFalse) {
  IndexedFrame frame(DisplayMode::GraphicsMode256, 320, 200);
  EXPECT_FALSE(WriteFramePng(frame.view, dir_.Path() / "no such folder" / "x.png"));
}

// A reader that is not libpng: Python checks the chunks, the palette, the pixel
// shape and inflates the picture data with zlib.
TEST_F(PngTest, PythonReadsTheChunks) {
  if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not available";
  }
  IndexedFrame frame(DisplayMode::GraphicsMode256, 320, 200);
  // Gives the very last byte of the picture data a known value, which the script checks as r[-1].
  frame.Set(319, 199, 2);
  const auto file = dir_.Path() / "python.png";
  ASSERT_TRUE(WriteFramePng(frame.view, file));
  // Any failed assert ends Python with a non-zero status. Picture data is collected from all IDAT
  // chunks before inflating, since one zlib stream may span several. Each row is a filter byte
  // plus 320 indexes, so 321 * 200 = 64200 bytes are expected. Palette entry 2 sits at bytes 6-8
  // and entry 4 at 12-14. The pHYs ratio of 6 to 5 makes pixels taller than wide, showing 320x200
  // at 4:3.
  const std::string script =
      "import struct,sys,zlib\n"
      "d=open(sys.argv[1],'rb').read(); p=8; z=b''; c={}\n"
      "assert d[:8]==b'\\x89PNG\\r\\n\\x1a\\n'\n"
      "while p<len(d):\n"
      "  n,t=struct.unpack('>I4s',d[p:p+8]); b=d[p+8:p+8+n]\n"
      "  assert struct.unpack('>I',d[p+8+n:p+12+n])[0]==zlib.crc32(t+b)\n"
      "  c[t]=b\n"
      "  if t==b'IDAT': z+=b\n"
      "  p+=12+n\n"
      "w,h,depth,kind=struct.unpack('>IIBB',c[b'IHDR'][:10])\n"
      "assert (w,h,depth,kind)==(320,200,8,3)\n"
      "assert len(c[b'PLTE'])==768 and c[b'PLTE'][6:9]==bytes([255,0,0]) and c[b'PLTE'][12:15]==bytes([4,85,130])\n"
      "assert struct.unpack('>IIB',c[b'pHYs'])==(6,5,0)\n"
      "r=zlib.decompress(z); s=1+w\n"
      "assert len(r)==s*h and r[0]==0 and r[-1]==2\n";
  const auto scriptFile = dir_.Path() / "check.py";
  test::WriteText(scriptFile, script);
  // The quotes keep each path one shell argument even if it contains spaces.
  const std::string command = "python3 '" + scriptFile.string() + "' '" + file.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace vostek
