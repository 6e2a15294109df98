// The desktop icon drawn from the game's own art.
#include "tools/make_data/icon_art.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>

namespace vostek::data {

namespace {

// Paints a small square picture from palette colours and the duck sprite, then turns it into icon
// output. MakeIconArt composes the scene back to front as 0xAARRGGBB pixels. ResampleIcon scales
// that picture to a requested size, and IconPng packs a picture into PNG bytes through zlib.
// IconSvg works from the pixels directly, so its drawing scales without resampling. Pixels share
// one row-after-row layout, indexed as y * width + x.
constexpr int kN = kIconArtSize;

// Scales 6-bit components to 8 bits, rounding to nearest: 0 stays 0, 32 gives (8160 + 31) / 63 =
// 130 and 63 gives 255. Components must lie in 0 to 63, or they spill into the neighbouring byte.
std::uint32_t Opaque(const Colour6& c) {
  auto eight = [](int v) { return static_cast<std::uint32_t>((v * 255 + 31) / 63); };
  return 0xFF000000u | eight(c.r) << 16 | eight(c.g) << 8 | eight(c.b);
}

// Inside the square with corners rounded at radius 4.
bool InsideSquare(int x, int y) {
  constexpr double r = 4.0;
  // Clamps the pixel's centre to the square shrunk by r; the distance to that clamped point
  // exceeds r only past a rounded corner or outside the grid. Pixel (0, 0) gives 3.5² + 3.5² =
  // 24.5 > 16, so it is out; (1, 1) gives 12.5, so it is in.
  const double cx = x + 0.5 < r ? r : (x + 0.5 > kN - r ? kN - r : x + 0.5);
  const double cy = y + 0.5 < r ? r : (y + 0.5 > kN - r ? kN - r : y + 0.5);
  const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
  return dx * dx + dy * dy <= r * r;
}

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  // PNG's chunk length counts the data alone, while its CRC covers type and data, so the start is
  // noted after the length is written.
  const std::size_t from = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, static_cast<std::uint32_t>(crc32(0, out.data() + from, static_cast<uInt>(out.size() - from))));
}

}  // namespace

RgbaPicture MakeIconArt(const SpriteSet& sprites, const PaletteTable& palette) {
  RgbaPicture art{kN, kN, std::vector<std::uint32_t>(kN * kN, 0)};
  // Clips to the grid and the rounded square, so the loops below may run past either. A later call
  // overwrites an earlier one, which makes the drawing order matter.
  auto put = [&](int x, int y, int index) {
    if (x >= 0 && y >= 0 && x < kN && y < kN && InsideSquare(x, y)) {
      art.pixels[static_cast<std::size_t>(y * kN + x)] = Opaque(palette[index]);
    }
  };
  const int ink = palette.Index("ink");
  // Night sky, a little lighter towards the counter.
  for (int y = 0; y < kN; ++y) {
    for (int x = 0; x < kN; ++x) put(x, y, y < 14 ? palette.Index("sky") : palette.Index("dusk"));
  }
  // The awning: stripes of red and cream four pixels wide, each ending in a scallop.
  for (int x = 0; x < kN; ++x) {
    const bool red = (x / 4) % 2 == 0;
    const int stripe = red ? palette.Ramp("red", 6) : palette.Ramp("cream", 6);
    const int shade = red ? palette.Ramp("red", 3) : palette.Ramp("cream", 3);
    const int inStripe = x % 4;
    // Rows painted in this column: the stripe's outer columns stop one row sooner, which rounds
    // the scallop. Column 4 has its shade on row 4 and ink on row 5, column 5 one row lower each.
    const int bottom = inStripe == 0 || inStripe == 3 ? 5 : 6;
    for (int y = 0; y < bottom; ++y) put(x, y, y == bottom - 1 ? shade : stripe);
    put(x, bottom, ink);
  }
  // The counter: a brass rail on wood.
  for (int x = 0; x < kN; ++x) {
    put(x, 26, palette.Ramp("gold", 7));
    put(x, 27, ink);
    for (int y = 28; y < kN; ++y) put(x, y, (x + y) % 7 == 0 ? palette.Ramp("wood", 2) : palette.Ramp("wood", 4));
  }
  // The duck standing on the rail; its sky background lets the scene show.
  const Sprite& duck = Find(sprites, "duck_a");
  const int sky = palette.Index("sky");
  // The duck's last row lands on row 25, directly above the rail.
  const int left = (kN - duck.width) / 2, top = 26 - duck.height;
  for (int y = 0; y < duck.height; ++y) {
    for (int x = 0; x < duck.width; ++x) {
      if (duck.At(x, y) != sky) put(left + x, top + y, duck.At(x, y));
    }
  }
  // The outline of the square.
  for (int y = 0; y < kN; ++y) {
    for (int x = 0; x < kN; ++x) {
      if (!InsideSquare(x, y)) continue;
      // Tests the shape, not the painted colours, so ink already laid down cannot spread the
      // outline inwards.
      const bool edge = !InsideSquare(x - 1, y) || !InsideSquare(x + 1, y) || !InsideSquare(x, y - 1) ||
                        !InsideSquare(x, y + 1) || x == 0 || y == 0 || x == kN - 1 || y == kN - 1;
      if (edge) put(x, y, ink);
    }
  }
  return art;
}

// Needs square art and a positive size, since art.width serves both axes. From 32 to 48, output
// pixel 1 spans units 32 to 64 and takes 16 from art pixel 0 (0 to 48) and 16 from art pixel 1 (48
// to 96).
RgbaPicture ResampleIcon(const RgbaPicture& art, int size) {
  // Lengths in units of 1 / (art.width * size): an output pixel spans art.width
  // units, an art pixel `size` units.
  RgbaPicture out{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), 0)};
  const int n = art.width;
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      double sum[4] = {0, 0, 0, 0};  // alpha-weighted red, green, blue; alpha
      double total = 0;
      for (int sy = oy * n / size; sy < n && sy * size < (oy + 1) * n; ++sy) {
        const int hy = std::min((sy + 1) * size, (oy + 1) * n) - std::max(sy * size, oy * n);
        for (int sx = ox * n / size; sx < n && sx * size < (ox + 1) * n; ++sx) {
          const int hx = std::min((sx + 1) * size, (ox + 1) * n) - std::max(sx * size, ox * n);
          if (hx <= 0 || hy <= 0) continue;
          const double w = static_cast<double>(hx) * hy;
          const std::uint32_t p = art.pixels[static_cast<std::size_t>(sy * n + sx)];
          const double a = (p >> 24) / 255.0;
          // Weighting by alpha keeps the black stored in transparent pixels from darkening the
          // rim: half white, half transparent gives white at alpha 128.
          sum[0] += w * a * ((p >> 16) & 0xFF);
          sum[1] += w * a * ((p >> 8) & 0xFF);
          sum[2] += w * a * (p & 0xFF);
          sum[3] += w * a;
          total += w;
        }
      }
      // A wholly transparent pixel stays 0, and the divisions by sum[3] below are avoided.
      if (sum[3] <= 0) continue;
      auto channel = [](double v) { return static_cast<std::uint32_t>(std::min(255.0, v + 0.5)); };
      const std::uint32_t alpha = channel(255.0 * sum[3] / total);
      out.pixels[static_cast<std::size_t>(oy * size + ox)] =
          alpha << 24 | channel(sum[0] / sum[3]) << 16 | channel(sum[1] / sum[3]) << 8 | channel(sum[2] / sum[3]);
    }
  }
  return out;
}

std::string IconSvg(const RgbaPicture& art) {
  // One path per colour, made of the runs of that colour row by row.
  std::map<std::uint32_t, std::string> paths;
  for (int y = 0; y < art.height; ++y) {
    for (int x = 0; x < art.width;) {
      const std::uint32_t p = art.pixels[static_cast<std::size_t>(y * art.width + x)];
      int run = 1;
      while (x + run < art.width && art.pixels[static_cast<std::size_t>(y * art.width + x + run)] == p) ++run;
      if ((p >> 24) != 0) {
        // A run of 4 from x = 3 on row 5 becomes "M3 5h4v1h-4z", a closed rectangle one unit high.
        paths[p] += "M" + std::to_string(x) + " " + std::to_string(y) + "h" + std::to_string(run) + "v1h-" +
                    std::to_string(run) + "z";
      }
      x += run;
    }
  }
  const std::string w = std::to_string(art.width), h = std::to_string(art.height);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " +
         h + "\" shape-rendering=\"crispEdges\">\n";
  for (const auto& [colour, d] : paths) {
    char fill[16];
    // Alpha is dropped here, which suits MakeIconArt's pixels: they are either fully opaque or
    // fully transparent, and transparent runs were skipped above.
    std::snprintf(fill, sizeof fill, "#%06X", colour & 0xFFFFFFu);
    svg += "<path fill=\"" + std::string(fill) + "\" d=\"" + d + "\"/>\n";
  }
  svg += "</svg>\n";
  return svg;
}

// Returns an empty vector when compression fails, so callers must test for that before writing.
std::vector<std::uint8_t> IconPng(const RgbaPicture& picture) {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(picture.height) * (1 + 4 * static_cast<std::size_t>(picture.width)));
  for (int y = 0; y < picture.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t p = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
      // PNG wants red, green, blue, alpha, whereas the pixel holds alpha in its top byte.
      for (int shift : {16, 8, 0, 24}) raw.push_back(static_cast<std::uint8_t>(p >> shift));
    }
  }
  // Goes into compress2 as the buffer's capacity and comes back as the bytes used, hence the
  // resize afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBig32(header, static_cast<std::uint32_t>(picture.width));
  PutBig32(header, static_cast<std::uint32_t>(picture.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filter 0, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace vostek::data
