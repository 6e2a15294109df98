// The columns of a text screen in use.
#include "backends/web/text_columns.h"

#include <algorithm>

namespace vostek {

namespace {

// Walks every cell of a text screen and widens one pair of columns around those with a visible
// character or any of the 0x70 attribute bits set.
bool Shows(const TextCell& cell) {
  const bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 255;
  return !blank || (cell.attr & 0x70) != 0;
}

}  // namespace

TextColumns ColumnsInUse(const FrameView& frame) {
  TextColumns in;
  if (frame.mode != DisplayMode::TextMode || frame.cells == nullptr) return in;
  for (int row = 0; row < frame.rows; ++row) {
    const TextCell* line = frame.cells + static_cast<std::ptrdiff_t>(row) * frame.columns;
    for (int column = 0; column < frame.columns; ++column) {
      if (!Shows(line[column])) continue;
      // The starting -1 would win every min, so the first hit is taken as it is.
      in.first = in.first < 0 ? column : std::min(in.first, column);
      in.last = std::max(in.last, column);
    }
  }
  return in;
}

}  // namespace vostek
