#pragma once
// The VGA display model: three modes, the 256-entry palette, text output with the
// BIOS teletype rules (fit rule, pending wrap, control bytes, scrolling of the text
// window), and screen clearing. Every invalid argument raises error 5 and changes
// nothing. All drawing lands in the display's memory at once; a host presents it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/frame.h"

namespace vostek {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight;

// The standard VGA palette of mode 13h.
const std::array<Rgb6, 256>& DefaultPalette();

// " 7", "-12", " 0": a sign place and the digits.
std::string IntegerText(std::int32_t value);
// IntegerText followed by one blank, as PRINT shows a number.
std::string PrintedInteger(std::int32_t value);
// The PRINT form of a single-precision value: sign place, 7 significant digits,
// no 0 before the point, exponent form for very large or small values.
std::string SingleText(float value);

class Display {
 public:
  Display();  // in the 80 x 25 colour text mode, as a DOS program starts

  void SetScreenMode(DisplayMode mode);
  void SetPaletteEntry(int index, std::int32_t value);
  void SetForeground(int colour);
  void SetTextColours(int foreground, int background);
  void LocateCursor(int row, int column);
  void PrintText(std::string_view text, bool lineEnd);
  void PrintInteger(std::int16_t value, bool lineEnd);
  void ClearScreen();
  // Back to the mode the program was started in, with its standard colours.
  void RestoreStartMode();

  // Writes console text at the cursor in bright white, never failing: the fatal
  // error report shows through it on whatever screen is up.
  void WriteReport(std::string_view text);

  // Pixel memory of GraphicsMode256 (64000 bytes, row after row). Writers call
  // MarkChanged after drawing, with the rectangle they drew in where they can.
  std::span<std::uint8_t, kScreenBytes> Pixels256() {
    return std::span<std::uint8_t, kScreenBytes>(pixels_.data(), kScreenBytes);
  }
  std::span<const std::uint8_t, kScreenBytes> Pixels256() const {
    return std::span<const std::uint8_t, kScreenBytes>(pixels_.data(), kScreenBytes);
  }
  // Records a change of the whole screen.
  void MarkChanged() { MarkChanged(0, 0, kWholeScreen, kWholeScreen); }
  // Records a change inside x, y, w, h (pixels in a graphics mode, cells in the
  // text mode).
  void MarkChanged(int x, int y, int w, int h) {
    ++version_;
    changes_[version_ % kChangeRecordSize] = ChangedArea{x, y, w, h};
  }

  // Changes whenever what is on screen changes.
  std::uint64_t Version() const { return version_; }
  FrameView View() const;

  DisplayMode Mode() const { return mode_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  int Foreground() const { return foreground_; }
  int TextAttribute() const { return attribute_; }
  Rgb6 PaletteEntry(int index) const { return palette_[index & 255]; }
  std::uint8_t Pixel(int x, int y) const;
  // The character last written to a text cell (in every mode; in a graphics mode
  // the pixels are the truth and this is a shadow kept for inspection).
  TextCell Cell(int row, int column) const;
  // One row of the text grid as characters, e.g. for tests.
  std::string RowText(int row) const;
  int BellCount() const { return bells_; }

 private:
  void EnterMode(DisplayMode mode, int textColumns);
  void PutByte(std::uint8_t byte);
  void DrawGlyph(int row, int column, std::uint8_t ch);
  void LineEnd();
  void ScrollWindow();
  void BlankRows(int firstRow, int lastRow);
  // Records a change of text rows firstRow..lastRow, or of one cell.
  void MarkRows(int firstRow, int lastRow);
  void MarkCell(int row, int column);
  int WindowLast() const { return rows_ - 1; }
  int CellHeight() const { return mode_ == DisplayMode::GraphicsMode16 ? 16 : 8; }

  DisplayMode mode_ = DisplayMode::TextMode;
  DisplayMode startMode_ = DisplayMode::TextMode;
  int columns_ = 80, rows_ = 25;
  int width_ = 0, height_ = 0;
  int row_ = 1, column_ = 1;
  int foreground_ = 7, background_ = 0, attribute_ = 7;
  int bells_ = 0;
  std::array<Rgb6, 256> palette_{};
  std::vector<std::uint8_t> pixels_;  // 640 * 480, enough for both graphics modes
  std::vector<TextCell> cells_;       // 80 * 30
  std::uint64_t version_ = 1;
  std::array<ChangedArea, kChangeRecordSize> changes_{};  // see FrameView
};

}  // namespace vostek
