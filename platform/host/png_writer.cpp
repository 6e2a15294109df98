// PNG without zlib: 8-bit RGB scanlines (filter 0) in a zlib stream of stored
// deflate blocks, with the CRC-32 and Adler-32 checks computed here.

#include "platform/host/png_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <span>
#include <string_view>
#include <vector>

#include "platform/host/render.h"

namespace vostek {

namespace {

// Builds a whole PNG in memory and only then writes it to disk. WriteFramePng has the frame
// rendered to XRGB pixels, packs them into RGB rows, wraps these with StoredZlib and adds each
// piece to one growing byte vector through PutChunk. Crc32 guards each chunk as stored, while
// Adler32 guards the rows before wrapping. IHDR has to come first and IEND last.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      // Bits leave at the low end, which is why the polynomial is in its reflected form. For n =
      // 128 seven shifts give 1 and the eighth makes the entry 0xEDB88320.
      c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) {
    c = kCrcTable[(c ^ b) & 0xFFu] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(std::span<const std::uint8_t> bytes) {
  constexpr std::uint32_t kMod = 65521;
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : bytes) {
    // Reducing at every byte keeps both sums below 65521, so each fits its 16-bit half of the
    // result. Empty input gives 1.
    a = (a + v) % kMod;
    b = (b + a) % kMod;
  }
  return (b << 16) | a;
}

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// Length, type, data, CRC over type and data.
void PutChunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  // The CRC must leave out the length field just written, so its start is noted here.
  const std::size_t crcFrom = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(std::span<const std::uint8_t>(out).subspan(crcFrom)));
}

// A zlib stream holding `raw` in stored blocks of at most 65535 bytes.
std::vector<std::uint8_t> StoredZlib(std::span<const std::uint8_t> raw) {
  constexpr std::size_t kBlock = 65535;
  std::vector<std::uint8_t> z;
  z.reserve(raw.size() + raw.size() / kBlock * 5 + 16);
  z.push_back(0x78);  // deflate, 32K window
  z.push_back(0x01);  // no preset dictionary; (0x78 * 256 + 0x01) % 31 == 0
  std::size_t pos = 0;
  // The body runs once even for empty input, because the stream needs a final block. A 320x200
  // frame gives 200 * 961 = 192200 bytes, stored as 65535, 65535 and 61130.
  do {
    const std::size_t len = std::min(kBlock, raw.size() - pos);
    const bool last = pos + len == raw.size();
    z.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    const auto n = static_cast<std::uint16_t>(len);
    // A stored block repeats its length inverted, both low byte first, unlike PNG's own numbers:
    // 61130 is 0xEECA, its complement 0x1135.
    const auto nn = static_cast<std::uint16_t>(~n);
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(nn));
    z.push_back(static_cast<std::uint8_t>(nn >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + len));
    pos += len;
  } while (pos < raw.size());
  PutBig32(z, Adler32(raw));
  return z;
}

}  // namespace

bool WriteFramePng(const FrameView& frame, const std::filesystem::path& file) {
  const RenderSize size = FrameSize(frame);
  // An empty text grid is refused before the file is opened, so an existing file stays as it was.
  if (size.width <= 0 || size.height <= 0) {
    return false;
  }
  const auto width = static_cast<std::size_t>(size.width);
  const auto height = static_cast<std::size_t>(size.height);
  std::vector<std::uint32_t> pixels(width * height);
  RenderFrame(frame, pixels);

  std::vector<std::uint8_t> raw;
  raw.reserve(height * (1 + width * 3));
  for (std::size_t y = 0; y < height; ++y) {
    raw.push_back(0);  // filter type None
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[y * width + x];
      raw.push_back(static_cast<std::uint8_t>(p >> 16));
      raw.push_back(static_cast<std::uint8_t>(p >> 8));
      raw.push_back(static_cast<std::uint8_t>(p));
    }
  }

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBig32(header, static_cast<std::uint32_t>(width));
  PutBig32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter 0, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", {});

  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    return false;
  }
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing flushes what is still buffered, so a late write error also reaches the result.
  out.close();
  return !out.fail();
}

}  // namespace vostek
