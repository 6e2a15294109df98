#pragma once
// Which columns of a text screen hold something to read, so that the web page
// can show a narrow phone only those, drawn larger. Free of the browser, so
// that the native tests check it.

#include "platform/host/frame.h"

namespace vostek {

struct TextColumns {
  int first = -1, last = -1;  // -1, -1: none (an empty text screen, or a graphics one)
  friend bool operator==(const TextColumns&, const TextColumns&) = default;
};

// The first and last column with a cell that shows anything: a character other
// than a blank (space, 0 or 255) or a background other than black.
TextColumns ColumnsInUse(const FrameView& frame);

}  // namespace vostek
