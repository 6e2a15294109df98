#pragma once
// The name on the title picture in big fairground letters: each letter a set of
// strokes in a unit box, placed along a line and painted lit and extruded.

#include <string_view>
#include <vector>

#include "tools/make_data/title_canvas.h"

namespace vostek::data::title {

// The letters of the name as centre lines in a unit box (y downwards), drawn as
// thick round-ended strokes.
using Stroke = std::vector<Point>;

inline std::vector<Stroke> Letter(char ch) {
  switch (ch) {
    case 'V':
      return {{{0.04, 0.04}, {0.5, 0.96}, {0.96, 0.04}}};
    case 'O': {
      Stroke ring;
      for (int i = 0; i <= 48; ++i) {
        const double a = i * 2 * kPi / 48;
        ring.push_back({0.5 + 0.44 * std::cos(a), 0.5 + 0.46 * std::sin(a)});
      }
      return {ring};
    }
    case 'S': {
      // An S as two joined arcs.
      Stroke s;
      for (int i = 0; i <= 24; ++i) {
        const double a = -0.15 * kPi - i * (1.2 * kPi) / 24;
        s.push_back({0.5 + 0.4 * std::cos(a), 0.27 + 0.23 * std::sin(a)});
      }
      for (int i = 1; i <= 24; ++i) {
        const double a = -0.5 * kPi + i * (1.35 * kPi) / 24;
        s.push_back({0.5 + 0.42 * std::cos(a), 0.73 + 0.23 * std::sin(a)});
      }
      return {s};
    }
    case 'T':
      return {{{0.02, 0.05}, {0.98, 0.05}}, {{0.5, 0.05}, {0.5, 0.96}}};
    case 'E':
      return {{{0.9, 0.05}, {0.1, 0.05}, {0.1, 0.95}, {0.9, 0.95}}, {{0.1, 0.5}, {0.72, 0.5}}};
    case 'K':
      return {{{0.1, 0.04}, {0.1, 0.96}}, {{0.88, 0.04}, {0.16, 0.56}}, {{0.38, 0.4}, {0.92, 0.96}}};
    default:
      return {};
  }
}

class Logo {
 public:
  Logo(std::string_view text, double left, double top, double letterWidth, double letterHeight, double gap,
       double stroke)
      : stroke_(stroke) {
    double x = left;
    for (char ch : text) {
      for (const Stroke& s : Letter(ch)) {
        Stroke placed;
        for (const Point& p : s) placed.push_back({x + p.x * letterWidth, top + p.y * letterHeight});
        strokes_.push_back(placed);
      }
      x += letterWidth + gap;
    }
    top_ = top;
    height_ = letterHeight;
  }

  // Signed distance to the letters' edge: negative inside.
  double Distance(double x, double y) const {
    double d = 1e9;
    for (const Stroke& s : strokes_) {
      for (std::size_t i = 0; i + 1 < s.size(); ++i) d = std::min(d, SegmentDistance({x, y}, s[i], s[i + 1]));
    }
    return d - stroke_;
  }

  void Paint(Canvas& c) const {
    constexpr int kDepth = 5;  // the letters stand out towards the lower right
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        if (py < top_ - 20 || py > top_ + height_ + 20) continue;
        const double d = Distance(px, py);
        // A warm halo behind the name.
        if (d > 0 && d < 14) c.Add(x, y, {0.5, 0.2, 0.1}, 0.22 * (1 - d / 14));
        // Extrusion and outline.
        double extrusion = 1e9;
        int depth = 0;
        for (int k = 1; k <= kDepth; ++k) {
          const double e = Distance(px - k * 0.8, py - k);
          if (e < extrusion) {
            extrusion = e;
            depth = k;
          }
        }
        c.Blend(x, y, Scale({0.45, 0.06, 0.08}, 1.0 - 0.1 * depth), std::clamp(0.5 - extrusion + 2.0, 0.0, 1.0));
        c.Blend(x, y, {0.12, 0.02, 0.04}, std::clamp(0.5 - d + 2.2, 0.0, 1.0));
        // Face: gold at the top to orange-red at the bottom, a bright rim lit from above.
        const double t = std::clamp((py - top_) / height_, 0.0, 1.0);
        Rgb face = t < 0.5 ? Mix({1.0, 0.97, 0.55}, {1.0, 0.72, 0.12}, t / 0.5)
                           : Mix({1.0, 0.72, 0.12}, {0.95, 0.3, 0.08}, (t - 0.5) / 0.5);
        const double up = Distance(px, py - 1.6);
        if (d < 0 && up > 0) face = Mix(face, {1, 1, 0.95}, 0.7);
        c.Blend(x, y, face, std::clamp(0.5 - d, 0.0, 1.0));
      }
    }
  }

 private:
  std::vector<Stroke> strokes_;
  double stroke_;
  double top_ = 0, height_ = 0;
};

}  // namespace vostek::data::title
