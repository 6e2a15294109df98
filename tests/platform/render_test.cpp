// Frame rendering (exact pixels per mode) and the PNG writer (decoded back here
// with an independent bitwise CRC and Adler sum, and by Python's zlib when present).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/font.h"
#include "platform/host/png_writer.h"
#include "platform/host/render.h"

namespace vostek {
namespace {

// Checks that frames become the right pixels and that PNG files hold those same pixels.
// IndexedFrame and TextFrame own the memory a FrameView points into; Render sizes a buffer with
// FrameSize and lets RenderFrame fill it, and the mode tests compare the result with literal
// colours. The PNG tests go further round: WriteAndCheck writes a frame into the fixture's own
// directory, DecodePng takes the file apart again, and the colours must equal a second Render of
// the same frame. PythonZlibAgrees repeats part of that check with a separate decoder.
TEST(Expand6, MapsTheSixBitScaleOntoTheFullByte) {
  struct Case {
    std::uint8_t in, out;
  };
  // The pairs fit v * 4 + v / 16 in whole numbers: 21 gives 84 + 1 = 85 and 63 gives 252 + 3 =
  // 255, where a plain shift by two would stop at 252.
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
  // In text mode the size comes from the character grid, 8 by 16 pixels a cell, and the zero width
  // and height are ignored: 80 * 8 = 640 and 25 * 16 = 400.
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
  // The view points into this object's own vector and array, so later edits through Set or palette
  // show in the next render. A copy would still view the original's memory. Pixels and the other
  // palette entries start at zero, which makes index 0 black.
  IndexedFrame(DisplayMode mode, int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h)) {
    palette[1] = {63, 63, 63};
    palette[2] = {63, 0, 0};
    palette[3] = {0, 42, 0};
    palette[4] = {1, 21, 32};
    palette[255] = {0, 0, 63};
    view.mode = mode;
    view.width = w;
    view.height = h;
    view.pixels = pixels.data();
    view.palette = palette.data();
  }
  void Set(int x, int y, std::uint8_t index) { pixels[static_cast<std::size_t>(y * width + x)] = index; }

  int width, height;
  std::vector<std::uint8_t> pixels;
  std::array<Rgb6, 256> palette{};
  FrameView view;
};

// Prefills the buffer with a value whose top byte is not zero, so a pixel that RenderFrame leaves
// unwritten cannot match an expected 0x00RRGGBB colour.
std::vector<std::uint32_t> Render(const FrameView& frame) {
  const RenderSize size = FrameSize(frame);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size.width * size.height), 0xDEADBEEFu);
  RenderFrame(frame, out);
  return out;
}

struct PixelCase {
  int x, y;
  std::uint8_t index;
  std::uint32_t xrgb;
};

// Corners and the middle: a wrong stride or size shows in the last row or column.
constexpr PixelCase kPixelCases[] = {
    {0, 0, 1, 0xFFFFFF},
    {1, 0, 2, 0xFF0000},
    {0, 1, 3, 0x00AA00},
    {2, 2, 4, 0x045582},
    {100, 77, 255, 0x0000FF},
};

// Sets a few known pixels, renders, and looks each one up at y * w + x. The expected colours are
// literals, so neither the palette expansion nor the renderer checks itself.
void ExpectIndexedPixels(DisplayMode mode, int w, int h) {
  IndexedFrame frame(mode, w, h);
  for (const PixelCase& c : kPixelCases) {
    frame.Set(c.x, c.y, c.index);
  }
  frame.Set(w - 1, 0, 2);
  frame.Set(0, h - 1, 3);
  frame.Set(w - 1, h - 1, 1);
  const auto out = Render(frame.view);
  // Stops here on a wrong size, since the lookups below would read out of range.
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
  frame.palette[4] = {63, 63, 0};
  EXPECT_EQ(Render(frame.view)[10 * 320 + 10], 0xFFFF00u);
}

// A text screen with its own cells.
struct TextFrame {
  // Like IndexedFrame, the view points into this object's own cells, so Put works after
  // construction and a copy would view the original.
  TextFrame(int c, int r) : columns(c), rows(r), cells(static_cast<std::size_t>(c * r)) {
    view.mode = DisplayMode::TextMode;
    view.columns = c;
    view.rows = r;
    view.cells = cells.data();
    view.palette = DefaultPalette().data();
  }
  void Put(int row, int column, std::uint8_t ch, std::uint8_t attr) {
    cells[static_cast<std::size_t>(row * columns + column)] = {ch, attr};
  }
  int columns, rows;
  std::vector<TextCell> cells;
  FrameView view;
};

// The 16 standard text colours, as a VGA shows them.
constexpr std::array<std::uint32_t, 16> kTextColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct CellCase {
  const char* name;
  int row, column;
  std::uint8_t ch, attr;
  std::uint32_t fg, bg;
};

// An attribute holds the foreground in its low four bits and the background in bits 4 to 6: 0x1E
// is colour 14 on 1, and 0xCF is 15 on 4 because bit 7 is left out of the background.
TEST(RenderFrame, TextCellsShowGlyphsInTheirAttributeColours) {
  const CellCase cases[] = {
      {"yellow on blue", 0, 0, 'A', 0x1E, kTextColours[14], kTextColours[1]},
      {"light grey on black", 3, 5, 'g', 0x07, kTextColours[7], kTextColours[0]},
      {"blink bit shown steady, background from bits 4-6", 12, 40, 'W', 0xCF, kTextColours[15],
       kTextColours[4]},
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
        // Bit 7 of a glyph row is its leftmost pixel.
        const bool on = (glyph[static_cast<std::size_t>(y)] >> (7 - x) & 1) != 0;
        set += on ? 1 : 0;
        // Each text row is 16 lines of 640 pixels: the cell at row 24, column 79 starts at 384 *
        // 640 + 632 = 246392.
        const std::size_t at = static_cast<std::size_t>((c.row * 16 + y) * 640 + c.column * 8 + x);
        ASSERT_EQ(out[at], on ? c.fg : c.bg) << c.name << " pixel " << x << "," << y;
      }
    }
    // The expectations above come from kFont8x16, so an all-blank or all-solid entry there would
    // make the comparison prove little; 128 is the full 8 by 16 cell.
    EXPECT_GT(set, 0) << c.name << ": the glyph has pixels";
    EXPECT_LT(set, 128) << c.name << ": the glyph has gaps";
  }
  // An untouched cell is a blank in light grey on black.
  EXPECT_EQ(out[static_cast<std::size_t>(8 * 16 * 640 + 30 * 8)], kTextColours[0]);
}

// Whole cells of one colour need no font data for their expected pixels. Attribute 0x4E is colour
// 14 on 4, and column 39 covers x from 312 to 319, the right edge of a 320-pixel line.
TEST(RenderFrame, TextBlockAndBlankFillTheirWholeCell) {
  TextFrame frame(40, 25);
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

std::uint32_t BitwiseCrc(const std::uint8_t* data, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) {
      // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
      // mixed in only for a set bit, without a branch.
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

// Most significant byte first, as PNG and the Adler-32 trailer store numbers. The four bytes from
// `at` on must exist: nothing is checked here.
std::uint32_t Big32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

struct DecodedPng {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // row after row
  // Counts stored deflate blocks, not IDAT chunks.
  int idatBlocks = 0;
};

// Decodes the subset the writer makes, failing the test on any defect.
DecodedPng DecodePng(const std::vector<std::uint8_t>& file) {
  DecodedPng png;
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(file.size() > 8 && std::equal(std::begin(signature), std::end(signature), file.begin()));
  std::vector<std::uint8_t> z;
  std::vector<std::string> order;
  std::size_t at = 8;
  // A chunk is a length, a type, the data and a CRC: 12 bytes besides the data.
  while (at + 12 <= file.size()) {
    const std::uint32_t len = Big32(file, at);
    const std::string type(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           file.begin() + static_cast<std::ptrdiff_t>(at + 8));
    EXPECT_LE(at + 12 + len, file.size()) << type;
    // ASSERT macros need a void function, so the bad length is recorded by EXPECT and the partial
    // result returned before anything past the end is read.
    if (at + 12 + len > file.size()) return png;
    // The CRC covers the type and the data but not the length field, hence len + 4 bytes from the
    // type on.
    EXPECT_EQ(Big32(file, at + 8 + len), BitwiseCrc(&file[at + 4], len + 4)) << type << " CRC";
    order.push_back(type);
    if (type == "IHDR") {
      EXPECT_EQ(len, 13u);
      png.width = Big32(file, at + 8);
      png.height = Big32(file, at + 12);
      EXPECT_EQ(file[at + 16], 8) << "bit depth";
      EXPECT_EQ(file[at + 17], 2) << "colour type RGB";
      EXPECT_EQ(file[at + 18] | file[at + 19] | file[at + 20], 0) << "compression, filter, interlace";
    } else if (type == "IDAT") {
      z.insert(z.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 8),
               file.begin() + static_cast<std::ptrdiff_t>(at + 8 + len));
    }
    at += 12 + len;
  }
  EXPECT_EQ(at, file.size()) << "nothing after IEND";
  EXPECT_EQ(order, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  // zlib: header, stored blocks, Adler-32.
  EXPECT_GE(z.size(), 2u + 5u + 4u);
  if (z.size() < 11) return png;
  EXPECT_EQ(z[0] & 0x0F, 8) << "deflate";
  EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0) << "header check";
  EXPECT_EQ(z[1] & 0x20, 0) << "no dictionary";
  std::vector<std::uint8_t> raw;
  std::size_t p = 2;
  bool final = false;
  // Stored blocks start on byte boundaries, so the stream can be walked by bytes: one flag byte,
  // then the length and its complement, both low byte first. The walk ends after the block marked
  // final or when no full header is left.
  while (!final && p + 5 <= z.size()) {
    EXPECT_EQ(z[p] & 0x06, 0) << "stored block";
    final = (z[p] & 1) != 0;
    const unsigned n = z[p + 1] | z[p + 2] << 8;
    const unsigned nn = z[p + 3] | z[p + 4] << 8;
    EXPECT_EQ(n ^ 0xFFFFu, nn) << "NLEN";
    p += 5;
    if (p + n > z.size()) break;
    raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(p), z.begin() + static_cast<std::ptrdiff_t>(p + n));
    p += n;
    ++png.idatBlocks;
  }
  EXPECT_TRUE(final) << "last block marked";
  EXPECT_EQ(p + 4, z.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  if (p + 4 <= z.size()) {
    EXPECT_EQ(Big32(z, p), b << 16 | a) << "Adler-32";
  }

  // Each row is led by a filter byte; 320 pixels take 1 + 960 = 961 bytes.
  const std::size_t rowBytes = 1 + png.width * 3;
  EXPECT_EQ(raw.size(), rowBytes * png.height);
  for (std::size_t y = 0; y < png.height && (y + 1) * rowBytes <= raw.size(); ++y) {
    EXPECT_EQ(raw[y * rowBytes], 0) << "filter of row " << y;
    png.rgb.insert(png.rgb.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * rowBytes + 1),
                   raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
  }
  return png;
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& file) {
  // A file that cannot be opened gives an empty vector, which DecodePng then reports.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vostek_png_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes the frame, decodes it, and compares every pixel with RenderFrame.
  DecodedPng WriteAndCheck(const FrameView& frame, const char* name) {
    const auto file = dir_ / name;
    EXPECT_TRUE(WriteFramePng(frame, file));
    DecodedPng png = DecodePng(ReadAll(file));
    const RenderSize size = FrameSize(frame);
    EXPECT_EQ(png.width, static_cast<std::uint32_t>(size.width));
    EXPECT_EQ(png.height, static_cast<std::uint32_t>(size.height));
    const auto expected = Render(frame);
    EXPECT_EQ(png.rgb.size(), expected.size() * 3);
    // Stops at the shorter of the two, so a wrong size recorded above cannot cause reads past
    // either end.
    for (std::size_t i = 0; i < expected.size() && i * 3 + 2 < png.rgb.size(); ++i) {
      const std::uint32_t got = std::uint32_t{png.rgb[i * 3]} << 16 | std::uint32_t{png.rgb[i * 3 + 1]} << 8 |
                                png.rgb[i * 3 + 2];
      if (got != expected[i]) {
        ADD_FAILURE() << name << ": pixel " << i << " is " << std::hex << got << ", not " << expected[i];
        break;
      }
    }
    return png;
  }

  std::filesystem::path dir_;
};

TEST_F(PngTest, Mode256FrameDecodesToItsPixels) {
  IndexedFrame frame(DisplayMode::GraphicsMode256, 320, 200);
  for (int i = 0; i < 320 * 200; ++i) frame.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 5);
  const DecodedPng png = WriteAndCheck(frame.view, "mode256.png");
  // 200 rows of 961 bytes make 192200, and a stored block holds at most 65535: two hold 131070,
  // three 196605.
  EXPECT_EQ(png.idatBlocks, 3) << "192200 bytes need three stored blocks";
}

TEST_F(PngTest, Mode16AndTextFramesDecodeToTheirPixels) {
  IndexedFrame graphics(DisplayMode::GraphicsMode16, 640, 480);
  graphics.Set(639, 479, 2);
  WriteAndCheck(graphics.view, "mode16.png");
  TextFrame text(80, 25);
  text.Put(0, 0, 'V', 0x1F);
  WriteAndCheck(text.view, "text.png");
}

TEST_F(PngTest, UnwritablePlaceGivesFalse) {
  IndexedFrame frame(DisplayMode::GraphicsMode256, 320, 200);
  EXPECT_FALSE(WriteFramePng(frame.view, dir_ / "no such folder" / "x.png"));
}

// A decoder that is not ours: Python's zlib inflates the stream and checks it.
TEST_F(PngTest, PythonZlibAgrees) {
  if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not available";
  }
  IndexedFrame frame(DisplayMode::GraphicsMode256, 320, 200);
  frame.Set(319, 199, 2);
  const auto file = dir_ / "python.png";
  ASSERT_TRUE(WriteFramePng(frame.view, file));
  const std::string script =
      "import struct,sys,zlib\n"
      "d=open(sys.argv[1],'rb').read(); p=8; z=b''\n"
      "while p<len(d):\n"
      "  n,t=struct.unpack('>I4s',d[p:p+8]); c=d[p+8:p+8+n]\n"
      "  assert struct.unpack('>I',d[p+8+n:p+12+n])[0]==zlib.crc32(t+c)\n"
      "  if t==b'IHDR': w,h=struct.unpack('>II',c[:8])\n"
      "  if t==b'IDAT': z+=c\n"
      "  p+=12+n\n"
      "r=zlib.decompress(z); s=1+3*w\n"
      "assert (w,h)==(320,200) and len(r)==s*h\n"
      "assert r[s*h-3:]==bytes([255,0,0]) and r[1:4]==bytes([0,0,0])\n";
  const auto scriptFile = dir_ / "check.py";
  // The temporary stream closes at the end of this statement, so the script is on disk before
  // python3 runs.
  std::ofstream(scriptFile) << script;
  const std::string command = "python3 '" + scriptFile.string() + "' '" + file.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace vostek
