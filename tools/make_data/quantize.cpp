// A true-colour picture reduced to a small VGA palette.
#include "tools/make_data/quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace vostek::data {
namespace {

// Reduces a picture in four stages: count its distinct 6-bit colours, spread starting centres
// among them, refine the centres by weighted k-means, then sort them and translate each pixel. The
// work runs on distinct colours with pixel counts as weights, so its cost depends little on
// picture size. A packed integer key ties each pixel to its colour from the first stage to the
// last. The picture must have at least one pixel and exactly width x height of them, and the
// requested count must be 1 to 256, because indices are stored in bytes.
struct Entry {
  std::array<double, 3> c{};  // 6-bit units
  double weight = 0;
};

// Green counts most, as the eye sees it.
double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  const double dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
  // This is a squared distance, enough for comparing. A difference of 2 costs 16 in green but 8 in
  // blue.
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

int To6(double v) { return std::clamp(static_cast<int>(std::lround(v * 63.0)), 0, 63); }

}  // namespace

Quantized Quantize(const Picture& picture, int colours) {
  // Histogram of the picture's colours at the DAC's precision.
  std::map<int, double> histogram;
  std::vector<int> keys(picture.pixels.size());
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const Rgb& p = picture.pixels[i];
    // Six bits per channel, red lowest: (1, 2, 3) packs to 1 + 128 + 12288 = 12417. The clamp in
    // To6 keeps a channel from spilling into its neighbour's bits.
    keys[i] = To6(p.r) | To6(p.g) << 6 | To6(p.b) << 12;
    histogram[keys[i]] += 1.0;
  }
  std::vector<Entry> entries;
  entries.reserve(histogram.size());
  for (const auto& [key, weight] : histogram) {
    entries.push_back(
        {{static_cast<double>(key & 63), static_cast<double>((key >> 6) & 63), static_cast<double>(key >> 12)},
         weight});
  }

  // Seeds: the most common colour, then again and again the colour farthest from
  // every seed so far (weighted a little by how common it is).
  std::vector<std::array<double, 3>> centres;
  // No more centres than distinct colours, so the seeding loop can find a new colour each time.
  const auto n = static_cast<std::size_t>(std::min<int>(colours, static_cast<int>(entries.size())));
  centres.push_back(std::max_element(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
                      return a.weight < b.weight;
                    })->c);
  std::vector<double> nearest(entries.size(), std::numeric_limits<double>::max());
  while (centres.size() < n) {
    std::size_t best = 0;
    double bestScore = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Only the newest seed needs comparing, as nearest already holds the minimum over the
      // earlier ones. A colour that is itself a seed drops to 0 and isn't picked again.
      nearest[i] = std::min(nearest[i], Distance(entries[i].c, centres.back()));
      // The square root softens frequency: 100 pixels weigh 10 times as much as one, not 100
      // times.
      const double score = nearest[i] * std::sqrt(entries[i].weight);
      if (score > bestScore) {
        bestScore = score;
        best = i;
      }
    }
    centres.push_back(entries[best].c);
  }

  std::vector<std::size_t> owner(entries.size());
  auto assign = [&] {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      double best = std::numeric_limits<double>::max();
      for (std::size_t k = 0; k < centres.size(); ++k) {
        const double d = Distance(entries[i].c, centres[k]);
        if (d < best) {
          best = d;
          owner[i] = k;
        }
      }
    }
  };
  for (int round = 0; round < 16; ++round) {
    assign();
    std::vector<std::array<double, 3>> sum(centres.size());
    std::vector<double> weight(centres.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      for (int c = 0; c < 3; ++c)
        sum[owner[i]][static_cast<std::size_t>(c)] += entries[i].c[static_cast<std::size_t>(c)] * entries[i].weight;
      weight[owner[i]] += entries[i].weight;
    }
    for (std::size_t k = 0; k < centres.size(); ++k) {
      // A centre that owns no colours stays where it is, which also avoids dividing by zero.
      if (weight[k] == 0) continue;
      for (int c = 0; c < 3; ++c) {
        // Centres stay on whole DAC steps: 10 with weight 3 and 20 with weight 1 average 12.5,
        // which becomes 13.
        centres[k][static_cast<std::size_t>(c)] = std::round(sum[k][static_cast<std::size_t>(c)] / weight[k]);
      }
    }
  }

  // The last round moved the centres after assigning, so owners are worked out again for the final
  // positions.
  assign();

  // Dark to light: the loading texts then brighten as the palette loads, and
  // entry 0, the cleared screen's colour, is the picture's darkest.
  std::vector<std::size_t> order(centres.size());
  std::iota(order.begin(), order.end(), 0);
  auto light = [&](std::size_t k) { return 0.3 * centres[k][0] + 0.59 * centres[k][1] + 0.11 * centres[k][2]; };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return light(a) < light(b); });
  std::vector<std::size_t> rank(centres.size());
  Quantized out;
  for (std::size_t i = 0; i < order.size(); ++i) {
    // rank is the inverse of order: if order is 2, 0, 1, then centre 2 gets palette index 0 and
    // centre 0 gets index 1.
    rank[order[i]] = i;
    const auto& c = centres[order[i]];
    out.palette.push_back({static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2])});
  }

  std::map<int, std::size_t> index;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int key = static_cast<int>(entries[i].c[0]) | static_cast<int>(entries[i].c[1]) << 6 |
                    static_cast<int>(entries[i].c[2]) << 12;
    index[key] = rank[owner[i]];
  }
  out.indices = Sprite(picture.width, picture.height);
  for (std::size_t i = 0; i < keys.size(); ++i) out.indices.pixels[i] = static_cast<std::uint8_t>(index[keys[i]]);
  return out;
}

}  // namespace vostek::data
