// The VGA display model: modes, palette, text cursor and output, drawing into the picture.
#include "platform/display.h"

#include <algorithm>
#include <cstring>

#include "platform/fatal_error.h"
#include "platform/font.h"

namespace vostek {

namespace {

// Keeps a character grid, a pixel buffer, a palette and a cursor, and turns printed bytes into
// changes of them. Text goes from PrintText through PutByte to DrawGlyph, with LineEnd and
// ScrollWindow moving the picture up when the window is full. The grid is filled in graphics modes
// as well, so text can be read back in any mode. Drawing reports the touched area through
// MarkChanged, and View lends the buffers to whoever shows them. Rows and columns count from 1,
// while pixels and marked areas count from 0.
constexpr int kMaxPixels = 640 * 480;
constexpr int kMaxCells = 80 * 30;

// Fills entries 0-15 with the text colours, 16-31 with greys and 32-247 with the hue rings.
// Components run from 0 to 63.
std::array<Rgb6, 256> MakeDefaultPalette() {
  std::array<Rgb6, 256> p{};
  constexpr std::uint8_t text[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) p[static_cast<std::size_t>(i)] = {text[i][0], text[i][1], text[i][2]};
  constexpr std::uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) p[static_cast<std::size_t>(16 + i)] = {grey[i], grey[i], grey[i]};
  // Nine rings of 24 hues: low level L, steps s1 < s2 < s3, high level H.
  constexpr std::uint8_t rings[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  for (int r = 0; r < 9; ++r) {
    const std::uint8_t L = rings[r][0], s1 = rings[r][1], s2 = rings[r][2], s3 = rings[r][3], H = rings[r][4];
    const Rgb6 ring[24] = {{L, L, H},  {s1, L, H}, {s2, L, H}, {s3, L, H}, {H, L, H},  {H, L, s3},
                           {H, L, s2}, {H, L, s1}, {H, L, L},  {H, s1, L}, {H, s2, L}, {H, s3, L},
                           {H, H, L},  {s3, H, L}, {s2, H, L}, {s1, H, L}, {L, H, L},  {L, H, s1},
                           {L, H, s2}, {L, H, s3}, {L, H, H},  {L, s3, H}, {L, s2, H}, {L, s1, H}};
    // Ring r starts at 32 + 24 * r: ring 1 begins at entry 56 with {31, 31, 63}, and ring 8 ends
    // at 247.
    for (int i = 0; i < 24; ++i) p[static_cast<std::size_t>(32 + 24 * r + i)] = ring[i];
  }
  return p;  // 248-255 stay black
}

}  // namespace

const std::array<Rgb6, 256>& DefaultPalette() {
  static const std::array<Rgb6, 256> palette = MakeDefaultPalette();
  return palette;
}

// Both buffers get the size of the largest mode once, so a mode change refills them without
// reallocating and the pointers given out by View stay valid.
Display::Display() : pixels_(kMaxPixels, 0), cells_(kMaxCells) {
  EnterMode(DisplayMode::TextMode, 80);
  startMode_ = DisplayMode::TextMode;
}

// Resets picture, grid, palette, colours and cursor together. The textColumns argument counts only
// in text mode; the graphics modes fix their own grid. Text mode sets width and height to 0, which
// makes Pixel answer 0 there.
void Display::EnterMode(DisplayMode mode, int textColumns) {
  mode_ = mode;
  switch (mode) {
    case DisplayMode::GraphicsMode256:
      width_ = 320, height_ = 200, columns_ = 40, rows_ = 25;
      break;
    case DisplayMode::GraphicsMode16:
      width_ = 640, height_ = 480, columns_ = 80, rows_ = 30;
      break;
    case DisplayMode::TextMode:
      width_ = 0, height_ = 0, columns_ = textColumns, rows_ = 25;
      break;
  }
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  const TextCell blank = mode == DisplayMode::TextMode ? TextCell{' ', 7} : TextCell{' ', 0};
  std::fill(cells_.begin(), cells_.end(), blank);
  palette_ = DefaultPalette();
  if (mode == DisplayMode::TextMode) {
    foreground_ = 7, background_ = 0, attribute_ = 7;
  } else {
    foreground_ = 15, background_ = 0, attribute_ = 15;
  }
  row_ = 1, column_ = 1;
  MarkChanged();
}

void Display::SetScreenMode(DisplayMode mode) {
  if (mode == mode_) return;  // deliberately nothing at all: palette and picture stay
  // The column count carries over into text mode: leaving the 320x200 mode gives 40-column text,
  // leaving the 640x480 mode gives 80.
  const int columns =
      mode_ == DisplayMode::GraphicsMode256 || (mode_ == DisplayMode::TextMode && columns_ == 40) ? 40 : 80;
  EnterMode(mode, columns);
}

// The value packs red in the low byte, green in the next and blue in the third, six bits each:
// 0x3F0015 gives red 21, green 0, blue 63. Any other bit set is an error, which covers the
// negative values except -1, which leaves the entry alone. The index wraps at 256 instead of
// failing.
void Display::SetPaletteEntry(int index, std::int32_t value) {
  if (value == -1) return;
  if ((static_cast<std::uint32_t>(value) & 0xFFC0C0C0u) != 0) RaiseFatalError(error::kIllegalFunctionCall);
  const auto v = static_cast<std::uint32_t>(value);
  palette_[static_cast<std::size_t>(index & 255)] = {static_cast<std::uint8_t>(v & 63),
                                                     static_cast<std::uint8_t>((v >> 8) & 63),
                                                     static_cast<std::uint8_t>((v >> 16) & 63)};
  MarkChanged();
}

void Display::SetForeground(int colour) {
  switch (mode_) {
    case DisplayMode::GraphicsMode256:
      if (colour < 0 || colour > 255) RaiseFatalError(error::kIllegalFunctionCall);
      foreground_ = colour;
      break;
    case DisplayMode::GraphicsMode16:
      if (colour < 0 || colour > 15) RaiseFatalError(error::kIllegalFunctionCall);
      foreground_ = colour;
      break;
    case DisplayMode::TextMode:
      // Text mode has its own range check and must rebuild the attribute byte, so the current
      // background is passed along.
      SetTextColours(colour, background_);
      break;
  }
}

void Display::SetTextColours(int foreground, int background) {
  if (mode_ != DisplayMode::TextMode) RaiseFatalError(error::kIllegalFunctionCall);  // no background in graphics
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    RaiseFatalError(error::kIllegalFunctionCall);
  foreground_ = foreground;
  background_ = background;
  // Foregrounds 16-31 are colours 0-15 with the blink bit, and only three background bits fit.
  // Foreground 20 on background 9 gives 16 + 4 + 128 = 148, while background_ still holds 9.
  attribute_ = ((background & 7) << 4) | (foreground & 15) | (foreground >= 16 ? 128 : 0);
}

// The bottom row is accepted although scrolling leaves it out; LineEnd deals with a cursor placed
// there. Setting the column also cancels a pending wrap.
void Display::LocateCursor(int row, int column) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) RaiseFatalError(error::kIllegalFunctionCall);
  row_ = row;
  column_ = column;
}

void Display::PrintText(std::string_view text, bool lineEnd) {
  // Fit rule: an item that does not fit in what is left of the line starts on the
  // next one, unless it already starts at column 1.
  const int left = columns_ - column_ + 1;  // 0 during a pending wrap
  // In 40 columns with the cursor at 36, five bytes fit and six move to the next line. Control
  // bytes count towards the length as well.
  if (static_cast<int>(text.size()) > left && column_ > 1) LineEnd();
  for (char c : text) PutByte(static_cast<std::uint8_t>(c));
  if (lineEnd) LineEnd();
}

void Display::PrintInteger(std::int16_t value, bool lineEnd) { PrintText(PrintedInteger(value), lineEnd); }

// Handles control bytes by moving the cursor or blanking; the rest are drawn as glyphs, including
// low codes not listed here.
void Display::PutByte(std::uint8_t byte) {
  switch (byte) {
    case 7:
      ++bells_;
      return;
    case 9:
      // Writes at least one space, so a tab at column 1 ends at 9 and one at column 9 ends at 17.
      // The spaces overwrite what was there and may wrap.
      do {
        PutByte(' ');
      } while ((column_ - 1) % 8 != 0);
      return;
    case 10:
    case 13:
      LineEnd();
      return;
    case 11:
      row_ = 1, column_ = 1;
      return;
    case 12:
      // Clears the window only, in graphics modes too, unlike ClearScreen, which there clears the
      // whole picture.
      BlankRows(1, WindowLast());
      row_ = 1, column_ = 1;
      return;
    case 28:
      // At the end of a line the cursor goes to the start of the next row, but in the window's
      // last row it stays put: cursor movement does not scroll.
      if (column_ < columns_) {
        ++column_;
      } else if (row_ + 1 <= WindowLast()) {
        ++row_, column_ = 1;
      }
      return;
    case 29:
      if (column_ > 1) {
        // During a pending wrap column_ is columns_ + 1, so the step back lands on the last
        // column.
        column_ = std::min(column_ - 1, columns_);
      } else if (row_ - 1 >= 1) {
        --row_, column_ = columns_;
      }
      return;
    case 30:
      if (row_ > 1) --row_;
      return;
    case 31:
      if (row_ < WindowLast()) ++row_;
      return;
    default:
      break;
  }
  // A glyph in the last column leaves column_ one past the edge, and the line ends only when
  // another glyph follows. Filling the last cell of the window therefore does not scroll by
  // itself.
  if (column_ > columns_) LineEnd();  // the pending wrap
  DrawGlyph(row_, column_, byte);
  ++column_;
}

// Expects a position inside the grid and does not move the cursor. In graphics the glyph is
// opaque: clear font bits write colour 0 over the picture.
void Display::DrawGlyph(int row, int column, std::uint8_t ch) {
  const std::size_t cell = static_cast<std::size_t>((row - 1) * columns_ + (column - 1));
  if (mode_ == DisplayMode::TextMode) {
    cells_[cell] = {ch, static_cast<std::uint8_t>(attribute_)};
  } else {
    cells_[cell] = {ch, static_cast<std::uint8_t>(foreground_)};
    const int h = CellHeight();
    const auto fg = static_cast<std::uint8_t>(foreground_);
    // Row 2, column 3 at width 320 with 8-line cells starts at 8 * 320 + 16 = 2576.
    std::uint8_t* p = pixels_.data() + static_cast<std::ptrdiff_t>((row - 1) * h) * width_ + (column - 1) * 8;
    for (int y = 0; y < h; ++y, p += width_) {
      const std::uint8_t bits =
          h == 8 ? kFont8x8[ch][static_cast<std::size_t>(y)] : kFont8x16[ch][static_cast<std::size_t>(y)];
      for (int x = 0; x < 8; ++x) p[x] = (bits & (0x80 >> x)) ? fg : std::uint8_t{0};
    }
  }
  MarkCell(row, column);
}

// Both rows are included. The area is in character cells in text mode and in pixels otherwise:
// rows 3 to 4 with 16-line cells give y 32 and height 32.
void Display::MarkRows(int firstRow, int lastRow) {
  if (mode_ == DisplayMode::TextMode) {
    MarkChanged(0, firstRow - 1, columns_, lastRow - firstRow + 1);
  } else {
    const int h = CellHeight();
    MarkChanged(0, (firstRow - 1) * h, width_, (lastRow - firstRow + 1) * h);
  }
}

void Display::MarkCell(int row, int column) {
  if (mode_ == DisplayMode::TextMode) {
    MarkChanged(column - 1, row - 1, 1, 1);
  } else {
    const int h = CellHeight();
    MarkChanged((column - 1) * 8, (row - 1) * h, 8, h);
  }
}

void Display::LineEnd() {
  column_ = 1;
  // A cursor on the bottom row is pulled up first, so the test below sees the window's last row
  // and scrolls instead of stepping off the grid.
  if (row_ == rows_) row_ = rows_ - 1;
  if (row_ == WindowLast()) {
    ScrollWindow();
  } else {
    ++row_;
  }
}

void Display::ScrollWindow() {
  const int last = WindowLast();
  // Text rows 2..last move up one; the bottom row of the grid is outside the window.
  std::memmove(cells_.data(), cells_.data() + columns_,
               sizeof(TextCell) * static_cast<std::size_t>((last - 1) * columns_));
  if (mode_ != DisplayMode::TextMode) {
    const int h = CellHeight();
    std::memmove(pixels_.data(), pixels_.data() + h * width_, static_cast<std::size_t>((last - 1) * h * width_));
  }
  // The moved rows are marked here; BlankRows marks the freed last row itself.
  MarkRows(1, last - 1);
  BlankRows(last, last);
}

void Display::BlankRows(int firstRow, int lastRow) {
  // In text mode blanks take the current attribute, so its background colour fills the cleared
  // rows.
  const TextCell blank =
      mode_ == DisplayMode::TextMode ? TextCell{' ', static_cast<std::uint8_t>(attribute_)} : TextCell{' ', 0};
  std::fill(cells_.begin() + (firstRow - 1) * columns_, cells_.begin() + lastRow * columns_, blank);
  if (mode_ != DisplayMode::TextMode) {
    const int h = CellHeight();
    std::fill(pixels_.begin() + (firstRow - 1) * h * width_, pixels_.begin() + lastRow * h * width_, std::uint8_t{0});
  }
  MarkRows(firstRow, lastRow);
}

void Display::ClearScreen() {
  if (mode_ == DisplayMode::TextMode) {
    BlankRows(1, WindowLast());  // the bottom row keeps its contents
  } else {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    std::fill(cells_.begin(), cells_.end(), TextCell{' ', 0});
    MarkChanged();
  }
  row_ = 1, column_ = 1;
}

// EnterMode already resets everything, so the palette lines matter when the mode is unchanged: the
// colours return to default while the text and cursor stay.
void Display::RestoreStartMode() {
  if (mode_ != startMode_) EnterMode(startMode_, 80);
  palette_ = DefaultPalette();
  MarkChanged();
}

void Display::WriteReport(std::string_view text) {
  // Console output as the BIOS teletype does it, in the brightest colour there is,
  // so the report can be read over whatever picture is up.
  const int savedForeground = foreground_, savedAttribute = attribute_;
  if (mode_ == DisplayMode::TextMode) {
    attribute_ = 15;
  } else {
    int best = 15, bestLight = -1;
    const int count = mode_ == DisplayMode::GraphicsMode256 ? 256 : 16;
    // Entry 0 is skipped because glyph backgrounds are drawn in it. Green weighs most, and only a
    // strictly brighter entry wins, so with the default palette 15 is kept over the equally white
    // 31.
    for (int i = 1; i < count; ++i) {
      const Rgb6 c = palette_[static_cast<std::size_t>(i)];
      const int light = c.r * 3 + c.g * 6 + c.b;
      if (light > bestLight) best = i, bestLight = light;
    }
    foreground_ = best;
  }
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    // PutByte would end the line for both 13 and 10, moving down twice for a CR LF pair. Here 13
    // only returns to column 1 and 10 only moves down, so LineEnd's column reset is undone.
    if (b == 13) {
      column_ = 1;
    } else if (b == 10) {
      const int col = column_;
      LineEnd();
      column_ = col;
    } else {
      PutByte(b);
    }
  }
  // The colours are put back, but the cursor stays behind the report.
  foreground_ = savedForeground;
  attribute_ = savedAttribute;
}

// Lends pointers into this object's own storage: they must not outlive it, and later drawing shows
// through them.
FrameView Display::View() const {
  FrameView v;
  v.mode = mode_;
  v.width = width_;
  v.height = height_;
  v.columns = columns_;
  v.rows = rows_;
  v.pixels = pixels_.data();
  v.palette = palette_.data();
  v.cells = cells_.data();
  v.version = version_;
  v.changes = changes_.data();
  return v;
}

std::uint8_t Display::Pixel(int x, int y) const {
  if (width_ == 0 || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y * width_ + x)];
}

// A position off the grid gives a default cell instead of an error.
TextCell Display::Cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return {};
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

// The result has one raw code-page byte per column, trailing blanks included.
std::string Display::RowText(int row) const {
  std::string s;
  for (int c = 1; c <= columns_; ++c) s += static_cast<char>(Cell(row, c).ch);
  return s;
}

}  // namespace vostek
