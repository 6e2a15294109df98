#pragma once
// The sharp scaler: a picture brought to any size on the CPU with even, sharp
// blocks, and a changed part of it rescaled alone.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/pixels/pixel_rect.h"

namespace vostek {

// Brings a picture to any size as "enlarge by whole numbers with nearest
// filtering to at least that size, then linear filtering down to it" would, but
// computed at the final size in one go: every source pixel becomes an even,
// sharp block, with at most one blended line between neighbours. Used where the
// renderer draws on the CPU. Keeps its tables while the sizes stay the same, so
// that a changed part of the source can be rescaled alone.
class SharpScaler {
 public:
  // Scales all of `src` (rows of `srcWidth` pixels) into `dst` (rows of
  // `dstPitch` pixels).
  void Scale(const std::uint32_t* src, int srcWidth, int srcHeight, std::uint32_t* dst, int dstWidth, int dstHeight,
             int dstPitch);
  // Brings `dst`, which holds this scaler's last picture, up to date after the
  // source changed only inside `changed` (source pixels): rescales that part and
  // writes only the destination pixels that depend on it. Returns the rectangle
  // it wrote, empty when no destination pixel depends on the change. With other
  // sizes than the last call it scales everything and returns the whole picture.
  PixelRect Rescale(const std::uint32_t* src, int srcWidth, int srcHeight, std::uint32_t* dst, int dstWidth,
                    int dstHeight, int dstPitch, PixelRect changed);

 private:
  struct Tap {
    int a = 0, b = 0;          // the two source pixels (or rows) that meet here
    std::uint32_t weight = 0;  // share of b, 0 to 255; 0 means a alone
  };
  struct Span {
    int begin = 0, end = 0;  // output columns [begin, end), which all have this tap
    Tap tap;
  };
  static void MakeTaps(int n, int m, std::vector<Tap>& taps);
  static void MakeSpans(const std::vector<Tap>& taps, std::vector<Span>& spans);
  // The output pixels [begin, end) whose taps read any of source pixels
  // first..last (the run is empty when none does).
  static void Dependents(const std::vector<Tap>& taps, int first, int last, int& begin, int& end);
  // False when a size is not positive. Rebuilds the tables on a size change and
  // then says so in `resized`.
  bool Prepare(int srcWidth, int srcHeight, int dstWidth, int dstHeight, bool& resized);
  void Widen(const std::uint32_t* src, int r, std::size_t from, std::size_t to, std::uint32_t* line) const;
  // Writes the output pixels [x0, x1) x [y0, y1) from all of `src`.
  void Run(const std::uint32_t* src, std::uint32_t* dst, int dstPitch, int x0, int x1, int y0, int y1);

  std::vector<Tap> columns_, rows_;
  std::vector<Span> spans_;           // the columns' taps, run by run
  std::vector<std::uint32_t> lines_;  // two source rows and a blend of them at the final width
  int srcWidth_ = 0, srcHeight_ = 0, dstWidth_ = 0, dstHeight_ = 0;
};

}  // namespace vostek
