// The sharp scaler: nearest enlargement by whole numbers and a linear reduction,
// computed at the final size in one pass.

#include "backends/pixels/sharp_scaler.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "backends/pixels/pixel_stream.h"

namespace vostek {

namespace {

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// a * (256 - w) + b * w, per channel, w from 0 to 256.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return rb | g;
}

}  // namespace

// One axis: n source pixels onto m. The source is thought enlarged k times to
// P = n * k >= m pixels, and output pixel i samples it linearly at its centre,
// u = (i + 1/2) * P / m - 1/2. Only where u falls between two enlarged pixels
// of different source pixels is there anything to blend.
void SharpScaler::MakeTaps(int n, int m, std::vector<Tap>& taps) {
  taps.assign(static_cast<std::size_t>(m), Tap{});
  const std::int64_t k = std::max(1, CeilDiv(m, n));
  const std::int64_t p = n * k;
  const std::int64_t den = 2 * static_cast<std::int64_t>(m);
  for (int i = 0; i < m; ++i) {
    const std::int64_t num = (2 * static_cast<std::int64_t>(i) + 1) * p - m;
    Tap& t = taps[static_cast<std::size_t>(i)];
    if (num <= 0) {
      continue;  // left of the first pixel's centre: that pixel alone
    }
    std::int64_t p0 = num / den;
    const std::int64_t weight = ((num % den) * 256 + m) / den;  // rounded
    if (p0 >= p - 1) {
      p0 = p - 1;
    }
    const std::int64_t p1 = std::min(p0 + 1, p - 1);
    t.a = static_cast<int>(p0 / k);
    t.b = static_cast<int>(p1 / k);
    t.weight = static_cast<std::uint32_t>(weight);
    if (t.a == t.b || t.weight == 0) {
      t.b = t.a;
      t.weight = 0;
    } else if (t.weight >= 256) {
      t.a = t.b;
      t.weight = 0;
    }
  }
}

bool SharpScaler::Prepare(int srcWidth, int srcHeight, int dstWidth, int dstHeight, bool& resized) {
  resized = false;
  if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) {
    return false;
  }
  if (srcWidth != srcWidth_ || srcHeight != srcHeight_ || dstWidth != dstWidth_ || dstHeight != dstHeight_) {
    MakeTaps(srcWidth, dstWidth, columns_);
    MakeSpans(columns_, spans_);
    MakeTaps(srcHeight, dstHeight, rows_);
    lines_.assign(3 * static_cast<std::size_t>(dstWidth), 0);
    srcWidth_ = srcWidth, srcHeight_ = srcHeight, dstWidth_ = dstWidth, dstHeight_ = dstHeight;
    resized = true;
  }
  return true;
}

// A tap reads source pixels a..b with b at most a + 1, and both never decrease
// along the output, so the outputs that read any of first..last (b >= first and
// a <= last) are one run, found by two binary searches.
void SharpScaler::Dependents(const std::vector<Tap>& taps, int first, int last, int& begin, int& end) {
  const auto from = std::partition_point(taps.begin(), taps.end(), [first](const Tap& t) { return t.b < first; });
  const auto to = std::partition_point(from, taps.end(), [last](const Tap& t) { return t.a <= last; });
  begin = static_cast<int>(from - taps.begin());
  end = static_cast<int>(to - taps.begin());
}

// Neighbouring output columns with the same tap become one span.
void SharpScaler::MakeSpans(const std::vector<Tap>& taps, std::vector<Span>& spans) {
  spans.clear();
  for (std::size_t x = 0; x < taps.size(); ++x) {
    const Tap& t = taps[x];
    if (!spans.empty()) {
      Span& last = spans.back();
      if (last.tap.a == t.a && last.tap.b == t.b && last.tap.weight == t.weight) {
        ++last.end;
        continue;
      }
    }
    spans.push_back(Span{static_cast<int>(x), static_cast<int>(x) + 1, t});
  }
}

// Source row r at output columns [from, to) into `line`, which is indexed by
// output column: one value computed for each span, then filled in.
void SharpScaler::Widen(const std::uint32_t* src, int r, std::size_t from, std::size_t to, std::uint32_t* line) const {
  const std::uint32_t* in = src + static_cast<std::size_t>(r) * static_cast<std::size_t>(srcWidth_);
  const auto first = std::partition_point(spans_.begin(), spans_.end(),
                                          [from](const Span& s) { return static_cast<std::size_t>(s.end) <= from; });
  for (auto span = first; span != spans_.end() && static_cast<std::size_t>(span->begin) < to; ++span) {
    const Tap& t = span->tap;
    const std::uint32_t value = t.weight == 0 ? in[t.a] : Blend(in[t.a], in[t.b], t.weight);
    const std::size_t begin = std::max(from, static_cast<std::size_t>(span->begin));
    const std::size_t end = std::min(to, static_cast<std::size_t>(span->end));
    std::fill(line + begin, line + end, value);
  }
}

// Each output row is written once, from the widened source rows it reads. Those
// are widened once each into a small line buffer that stays in the cache while
// the ten or so output rows of a source row are written from it; an output row
// reads at most two neighbouring source rows, so row r keeps to buffer r % 2;
// a blended row is made in the third buffer and then written out like the rest.
void SharpScaler::Run(const std::uint32_t* src, std::uint32_t* dst, int dstPitch, int x0, int x1, int y0, int y1) {
  const auto width = static_cast<std::size_t>(dstWidth_);
  const auto from = static_cast<std::size_t>(x0);
  const auto to = static_cast<std::size_t>(x1);
  std::array<int, 2> held{-1, -1};  // the source row each buffer holds at [from, to)
  const auto widened = [&](int r) {
    const auto slot = static_cast<std::size_t>(r & 1);
    std::uint32_t* line = lines_.data() + slot * width;
    if (held[slot] != r) {
      Widen(src, r, from, to, line);
      held[slot] = r;
    }
    return static_cast<const std::uint32_t*>(line);
  };
  for (int y = y0; y < y1; ++y) {
    const Tap& t = rows_[static_cast<std::size_t>(y)];
    std::uint32_t* out = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(dstPitch);
    const std::uint32_t* a = widened(t.a);
    if (t.weight == 0) {
      StreamPixels(out + from, a + from, to - from);
    } else {
      const std::uint32_t* b = widened(t.b);
      std::uint32_t* blended = lines_.data() + 2 * width;
      for (std::size_t x = from; x < to; ++x) {
        blended[x] = Blend(a[x], b[x], t.weight);
      }
      StreamPixels(out + from, blended + from, to - from);
    }
  }
  FinishStreaming();
}

void SharpScaler::Scale(const std::uint32_t* src, int srcWidth, int srcHeight, std::uint32_t* dst, int dstWidth,
                        int dstHeight, int dstPitch) {
  bool resized = false;
  if (Prepare(srcWidth, srcHeight, dstWidth, dstHeight, resized)) {
    Run(src, dst, dstPitch, 0, dstWidth, 0, dstHeight);
  }
}

PixelRect SharpScaler::Rescale(const std::uint32_t* src, int srcWidth, int srcHeight, std::uint32_t* dst, int dstWidth,
                               int dstHeight, int dstPitch, PixelRect changed) {
  bool resized = false;
  if (!Prepare(srcWidth, srcHeight, dstWidth, dstHeight, resized)) {
    return {};
  }
  if (resized) {
    Run(src, dst, dstPitch, 0, dstWidth, 0, dstHeight);
    return {0, 0, dstWidth, dstHeight};
  }
  const int left = std::max(changed.x, 0);
  const int top = std::max(changed.y, 0);
  const int right = std::min(changed.x + changed.w, srcWidth) - 1;
  const int bottom = std::min(changed.y + changed.h, srcHeight) - 1;
  if (changed.Empty() || left > right || top > bottom) {
    return {};
  }
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  Dependents(columns_, left, right, x0, x1);
  Dependents(rows_, top, bottom, y0, y1);
  if (x0 >= x1 || y0 >= y1) {
    return {};  // no output pixel reads these source pixels at this size
  }
  // The blended output rows at the edges also read the unchanged rows beside
  // the change; `src` holds them too, so they are widened from there.
  Run(src, dst, dstPitch, x0, x1, y0, y1);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace vostek
