// The display model: modes, palette, text attributes, cursor, printing and scrolling.
#include "platform/display.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/fatal_error.h"
#include "platform/font.h"
#include "tests/support/fatal_error_of.h"

namespace vostek {
namespace {

// Drives a Display through its calls and checks the mode, palette, pixels, text cells and cursor
// they leave. InMode supplies a fresh display in a given mode. For text it passes through the
// 16-colour mode first, because a new display is already in text mode and setting the same mode
// again does nothing; text entered from there has 80 columns. ErrorOf turns a fatal error into its
// number, with 0 for none. Tests that run a table of cases take a new display for each case, so no
// state carries over.
Display InMode(DisplayMode mode) {
  Display d;
  if (mode == DisplayMode::TextMode) d.SetScreenMode(DisplayMode::GraphicsMode16);
  d.SetScreenMode(mode);
  return d;
}

TEST(Display, ModesAndGeometry) {
  Display d;
  EXPECT_EQ(d.Mode(), DisplayMode::TextMode);
  EXPECT_EQ(d.Columns(), 80);
  d.SetScreenMode(DisplayMode::GraphicsMode256);
  EXPECT_EQ(d.Columns(), 40);
  EXPECT_EQ(d.Rows(), 25);
  EXPECT_EQ(d.Foreground(), 15);
  d.SetScreenMode(DisplayMode::TextMode);  // from 320x200: 40 columns
  EXPECT_EQ(d.Columns(), 40);
  // The width of the text mode depends on the mode that was left, so this detour brings back the
  // 80 columns.
  d.SetScreenMode(DisplayMode::GraphicsMode16);
  EXPECT_EQ(d.Columns(), 80);
  EXPECT_EQ(d.Rows(), 30);
  d.SetScreenMode(DisplayMode::TextMode);
  EXPECT_EQ(d.Columns(), 80);
  EXPECT_EQ(d.TextAttribute(), 7);
}

TEST(Display, SameModeChangesNothing) {
  Display d = InMode(DisplayMode::GraphicsMode256);
  // 4144959 is 63 * 65536 + 63 * 256 + 63, full blue, green and red.
  d.SetPaletteEntry(5, 4144959);
  d.Pixels256()[1234] = 5;
  d.SetForeground(99);
  d.LocateCursor(7, 9);
  d.SetScreenMode(DisplayMode::GraphicsMode256);
  EXPECT_EQ(d.PaletteEntry(5), (Rgb6{63, 63, 63}));
  // Pixels lie row by row, 320 to a row: index 1234 is 3 * 320 + 274, so x is 274 and y is 3.
  EXPECT_EQ(d.Pixel(1234 % 320, 1234 / 320), 5);
  EXPECT_EQ(d.Foreground(), 99);
  EXPECT_EQ(d.CursorRow(), 7);
  // A real switch blanks and reloads the default palette.
  d.SetScreenMode(DisplayMode::GraphicsMode16);
  // Going by way of another mode makes this a real switch; asked for directly it would leave
  // everything as it is.
  d.SetScreenMode(DisplayMode::GraphicsMode256);
  EXPECT_EQ(d.PaletteEntry(5), DefaultPalette()[5]);
  EXPECT_EQ(d.Pixel(1234 % 320, 1234 / 320), 0);
  EXPECT_EQ(d.CursorRow(), 1);
}

TEST(Display, DefaultPaletteFollowsTheRingRule) {
  const auto& p = DefaultPalette();
  EXPECT_EQ(p[0], (Rgb6{0, 0, 0}));
  EXPECT_EQ(p[6], (Rgb6{42, 21, 0}));
  EXPECT_EQ(p[15], (Rgb6{63, 63, 63}));
  EXPECT_EQ(p[23], (Rgb6{24, 24, 24}));
  // Entries 32 to 247 are nine rings of 24 hues, each starting at blue. Entry 44 is 12 steps into
  // the first ring, at yellow; 55 is its last step and 56 starts the second, paler ring.
  EXPECT_EQ(p[32], (Rgb6{0, 0, 63}));
  EXPECT_EQ(p[33], (Rgb6{16, 0, 63}));
  EXPECT_EQ(p[44], (Rgb6{63, 63, 0}));
  EXPECT_EQ(p[55], (Rgb6{0, 16, 63}));
  EXPECT_EQ(p[56], (Rgb6{31, 31, 63}));
  EXPECT_EQ(p[120], (Rgb6{0, 28, 0}));
  // The tail of the last ring, which the title keeps, then eight blacks.
  const Rgb6 tail[15] = {{16, 12, 11}, {16, 13, 11}, {16, 15, 11}, {16, 16, 11}, {15, 16, 11},
                         {13, 16, 11}, {12, 16, 11}, {11, 16, 11}, {11, 16, 12}, {11, 16, 13},
                         {11, 16, 15}, {11, 16, 16}, {11, 15, 16}, {11, 13, 16}, {11, 12, 16}};
  // Entry 233 is step 9 of the ring that starts at 224, so the 15 entries end at 247.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(p[static_cast<std::size_t>(233 + i)], tail[i]) << 233 + i;
  for (int i = 248; i < 256; ++i) EXPECT_EQ(p[static_cast<std::size_t>(i)], (Rgb6{0, 0, 0}));
}

TEST(Display, PaletteValues) {
  // A value is red + 256 * green + 65536 * blue, with each part from 0 to 63. So 0x010203 is red
  // 3, green 2, blue 1, while 4144960 has 64 in its red part and ends in error 5.
  struct Case {
    std::int32_t value;
    int error;
    Rgb6 colour;
  };
  const Case cases[] = {
      {4144959, 0, {63, 63, 63}},
      {0x010203, 0, {3, 2, 1}},
      {63, 0, {63, 0, 0}},
      {4144960, 5, {}},
      {64, 5, {}},
      {0x400000, 5, {}},
      {-2, 5, {}},
      {-2147483647 - 1, 5, {}},
  };
  for (const Case& c : cases) {
    Display d = InMode(DisplayMode::GraphicsMode256);
    const Rgb6 before = d.PaletteEntry(5);
    EXPECT_EQ(ErrorOf([&] { d.SetPaletteEntry(5, c.value); }), c.error) << c.value;
    // A refused value must leave the entry with the colour it had before.
    EXPECT_EQ(d.PaletteEntry(5), c.error ? before : c.colour) << c.value;
  }
  Display d = InMode(DisplayMode::GraphicsMode256);
  // -1 is accepted and leaves the entry with its default colour, unlike -2 in the cases above.
  d.SetPaletteEntry(5, -1);
  EXPECT_EQ(d.PaletteEntry(5), DefaultPalette()[5]);
  d.SetPaletteEntry(256 + 7, 63);  // the index is taken modulo 256
  EXPECT_EQ(d.PaletteEntry(7), (Rgb6{63, 0, 0}));
}

TEST(Display, InvalidArgumentsChangeNothing) {
  struct Case {
    const char* what;
    DisplayMode mode;
    std::function<void(Display&)> call;
  };
  // The limits follow the mode: column 41 is out of range in the 40-column mode but 81 is the
  // first bad one in 80-column text, and row 26 fails with 25 rows, row 31 with 30. In the
  // 256-colour mode a background is refused even when it is 0.
  const Case cases[] = {
      {"foreground 256", DisplayMode::GraphicsMode256, [](Display& d) { d.SetForeground(256); }},
      {"foreground -1", DisplayMode::GraphicsMode256, [](Display& d) { d.SetForeground(-1); }},
      {"background in 256", DisplayMode::GraphicsMode256, [](Display& d) { d.SetTextColours(1, 0); }},
      {"foreground 16 in 16", DisplayMode::GraphicsMode16, [](Display& d) { d.SetForeground(16); }},
      {"text foreground 32", DisplayMode::TextMode, [](Display& d) { d.SetTextColours(32, 0); }},
      {"text background 16", DisplayMode::TextMode, [](Display& d) { d.SetTextColours(7, 16); }},
      {"row 0", DisplayMode::GraphicsMode256, [](Display& d) { d.LocateCursor(0, 1); }},
      {"row 26", DisplayMode::GraphicsMode256, [](Display& d) { d.LocateCursor(26, 1); }},
      {"column 41", DisplayMode::GraphicsMode256, [](Display& d) { d.LocateCursor(1, 41); }},
      {"column 81", DisplayMode::TextMode, [](Display& d) { d.LocateCursor(1, 81); }},
      {"row 31", DisplayMode::GraphicsMode16, [](Display& d) { d.LocateCursor(31, 1); }},
  };
  for (const Case& c : cases) {
    Display d = InMode(c.mode);
    // Away from the home position, so a call that moved the cursor before failing would be
    // noticed.
    d.LocateCursor(3, 4);
    const int fg = d.Foreground(), attr = d.TextAttribute();
    EXPECT_EQ(ErrorOf([&] { c.call(d); }), 5) << c.what;
    EXPECT_EQ(d.Foreground(), fg) << c.what;
    EXPECT_EQ(d.TextAttribute(), attr) << c.what;
    EXPECT_EQ(d.CursorRow(), 3) << c.what;
    EXPECT_EQ(d.CursorColumn(), 4) << c.what;
  }
  Display d = InMode(DisplayMode::GraphicsMode256);
  d.LocateCursor(25, 40);  // the bottom row may be reached by placing the cursor
  EXPECT_EQ(d.CursorRow(), 25);
}

TEST(Display, TextAttributes) {
  Display d = InMode(DisplayMode::TextMode);
  d.SetTextColours(15, 0);
  EXPECT_EQ(d.TextAttribute(), 15);
  d.SetTextColours(1, 14);
  // Only the low three bits of the background are kept: 14 becomes 6, giving 0x61.
  EXPECT_EQ(d.TextAttribute(), (6 << 4) | 1);
  d.SetTextColours(20, 3);
  // Foregrounds from 16 up set the blink bit, 128, and use the rest as the colour: 20 is blink and
  // colour 4, so the attribute is 128 + 48 + 4 = 180.
  EXPECT_EQ(d.TextAttribute(), 128 | (3 << 4) | 4);
  d.PrintText("A", false);
  EXPECT_EQ(d.Cell(1, 1), (TextCell{'A', static_cast<std::uint8_t>(128 | (3 << 4) | 4)}));
}

// A start position, what is printed there, and where the cursor must end. An end column of 41 or
// 81 means a full line whose wrap is still pending: the cursor moves on with later output, not at
// once.
struct Placement {
  const char* what;
  DisplayMode mode;
  int row, column;
  std::string text;
  bool lineEnd;
  int endRow, endColumn;
};

TEST(Display, CursorPlacement) {
  // An item that does not fit in the rest of the line starts on the next one: ten characters at
  // column 35 would reach 44, so they move to row 6, but at 31 they end exactly at 40 and stay.
  // Fifty characters fit no line and are split 40 and 10. The scrolling window leaves out the
  // bottom row, so it ends at 24 of 25 rows, or 29 of 30.
  const Placement cases[] = {
      {"fits", DisplayMode::GraphicsMode256, 1, 1, "abc", false, 1, 4},
      {"fit rule moves the item", DisplayMode::GraphicsMode256, 5, 35, "0123456789", false, 6, 11},
      {"exact fit stays", DisplayMode::GraphicsMode256, 5, 31, "0123456789", false, 5, 41},
      {"40 characters pend at 41", DisplayMode::GraphicsMode256, 2, 1, std::string(40, 'x'), false, 2, 41},
      {"line end after pending moves once", DisplayMode::GraphicsMode256, 2, 1, std::string(40, 'x'), true, 3, 1},
      {"80 characters pend at 81", DisplayMode::TextMode, 2, 1, std::string(80, 'x'), false, 2, 81},
      {"long item wraps from column 1", DisplayMode::GraphicsMode256, 2, 1, std::string(50, 'x'), false, 3, 11},
      {"tab to column 9", DisplayMode::GraphicsMode256, 1, 1, "a\t", false, 1, 9},
      {"tab at 9 goes to 17", DisplayMode::GraphicsMode256, 1, 9, "\t", false, 1, 17},
      {"bell does not move", DisplayMode::GraphicsMode256, 4, 4, "\a", false, 4, 4},
      {"CR is a line end", DisplayMode::GraphicsMode256, 4, 4, "\r", false, 5, 1},
      {"LF is a line end", DisplayMode::TextMode, 4, 4, "\n", false, 5, 1},
      {"11 goes home", DisplayMode::TextMode, 4, 4, "\x0B", false, 1, 1},
      {"28 right", DisplayMode::GraphicsMode256, 4, 4, "\x1C", false, 4, 5},
      {"28 at the edge wraps", DisplayMode::GraphicsMode256, 4, 40, "\x1C", false, 5, 1},
      {"28 at the window end stays", DisplayMode::GraphicsMode256, 24, 40, "\x1C", false, 24, 40},
      {"29 left", DisplayMode::GraphicsMode256, 4, 4, "\x1D", false, 4, 3},
      {"29 at column 1 goes up", DisplayMode::GraphicsMode256, 4, 1, "\x1D", false, 3, 40},
      {"29 at the top stays", DisplayMode::GraphicsMode256, 1, 1, "\x1D", false, 1, 1},
      {"30 up", DisplayMode::GraphicsMode256, 4, 4, "\x1E", false, 3, 4},
      {"30 at the top stays", DisplayMode::GraphicsMode256, 1, 4, "\x1E", false, 1, 4},
      {"31 down", DisplayMode::GraphicsMode256, 4, 4, "\x1F", false, 5, 4},
      {"31 at the window end stays", DisplayMode::GraphicsMode256, 24, 4, "\x1F", false, 24, 4},
      {"line end on the bottom row", DisplayMode::GraphicsMode256, 25, 4, "", true, 24, 1},
      {"line end on row 24 scrolls", DisplayMode::TextMode, 24, 4, "", true, 24, 1},
      {"16-colour window ends at 29", DisplayMode::GraphicsMode16, 28, 4, "", true, 29, 1},
  };
  for (const Placement& c : cases) {
    Display d = InMode(c.mode);
    d.LocateCursor(c.row, c.column);
    d.PrintText(c.text, c.lineEnd);
    EXPECT_EQ(d.CursorRow(), c.endRow) << c.what;
    EXPECT_EQ(d.CursorColumn(), c.endColumn) << c.what;
  }
}

TEST(Display, PrintIntegers) {
  Display d = InMode(DisplayMode::GraphicsMode256);
  d.LocateCursor(3, 1);
  d.PrintInteger(5, false);
  d.PrintInteger(-3, true);
  // A number that is not negative gets a blank in place of the sign, and both get one after: " 5 "
  // and "-3 " join up, and the seventh cell is one not printed to.
  EXPECT_EQ(d.RowText(3).substr(0, 7), " 5 -3  ");
  EXPECT_EQ(d.CursorRow(), 4);
  EXPECT_EQ(d.CursorColumn(), 1);
  // The trailing blank counts in the fit rule: " 123 " needs five cells.
  d.LocateCursor(5, 37);
  d.PrintInteger(123, false);
  // From column 37 the five cells would reach 41, one past the edge, so the whole item moves down
  // a row.
  EXPECT_EQ(d.CursorRow(), 6);
  EXPECT_EQ(d.RowText(6).substr(0, 5), " 123 ");
}

TEST(Display, GlyphsPaintWholeCells) {
  Display d = InMode(DisplayMode::GraphicsMode256);
  // A colour other than 0 and 200 shows which pixels the glyph's cell really touches.
  std::fill(d.Pixels256().begin(), d.Pixels256().end(), std::uint8_t{9});
  d.SetForeground(200);
  d.LocateCursor(2, 3);
  d.PrintText("A", false);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The highest bit of a font byte is the leftmost pixel. Row 2, column 3 puts the cell's
      // corner at x = 2 * 8 = 16 and y = 1 * 8 = 8.
      const bool set = kFont8x8['A'][static_cast<std::size_t>(y)] & (0x80 >> x);
      EXPECT_EQ(d.Pixel(16 + x, 8 + y), set ? 200 : 0);
    }
  }
  // The pixels just left and right of the cell, which covers x from 16 to 23, keep the fill.
  EXPECT_EQ(d.Pixel(15, 8), 9);
  EXPECT_EQ(d.Pixel(24, 8), 9);
  // Foreground 0 paints a solid block of colour 0.
  d.SetForeground(0);
  // Printed over the glyph in colour 200, so a pixel left unpainted would still show it.
  d.LocateCursor(2, 3);
  d.PrintText("A", false);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(d.Pixel(16 + x, 8 + y), 0);
}

TEST(Display, ScrollingKeepsTheBottomRow) {
  Display d = InMode(DisplayMode::GraphicsMode256);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) d.Pixels256()[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(y);
  d.LocateCursor(24, 1);
  d.PrintText("", true);
  for (int y = 0; y < 184; ++y) EXPECT_EQ(d.Pixel(100, y), y + 8) << y;
  for (int y = 184; y < 192; ++y) EXPECT_EQ(d.Pixel(100, y), 0) << y;
  for (int y = 192; y < 200; ++y) EXPECT_EQ(d.Pixel(100, y), y) << y;

  Display t = InMode(DisplayMode::TextMode);
  for (int r = 1; r <= 25; ++r) {
    t.LocateCursor(r, 1);
    // Rows 1 to 25 get A to Y. One character without a line end scrolls nothing, even on the
    // bottom row.
    t.PrintText(std::string(1, static_cast<char>('A' + r - 1)), false);
  }
  t.SetTextColours(2, 1);
  t.LocateCursor(24, 5);
  t.PrintText("", true);
  EXPECT_EQ(t.Cell(1, 1).ch, 'B');
  EXPECT_EQ(t.Cell(23, 1).ch, 'X');
  // The row scrolled in takes the current colours, foreground 2 on background 1, which is 0x12,
  // not those of the text that moved.
  EXPECT_EQ(t.Cell(24, 1), (TextCell{' ', 0x12}));
  EXPECT_EQ(t.Cell(25, 1).ch, 'Y');
}

TEST(Display, ClearScreenPerMode) {
  Display g = InMode(DisplayMode::GraphicsMode256);
  g.LocateCursor(25, 1);
  g.PrintText("Z", false);
  g.ClearScreen();
  EXPECT_EQ(g.Pixel(2, 197), 0);  // the whole screen, bottom row too
  EXPECT_EQ(g.CursorRow(), 1);

  Display t = InMode(DisplayMode::TextMode);
  t.LocateCursor(25, 1);
  t.PrintText("Z", false);
  t.LocateCursor(3, 1);
  t.PrintText("Y", false);
  t.SetTextColours(15, 0);
  t.ClearScreen();
  EXPECT_EQ(t.Cell(3, 1), (TextCell{' ', 15}));
  // In text mode the clear stops at the window, so the bottom row keeps its letter, unlike in the
  // graphics mode above.
  EXPECT_EQ(t.Cell(25, 1).ch, 'Z');
  EXPECT_EQ(t.CursorRow(), 1);
  EXPECT_EQ(t.CursorColumn(), 1);

  Display f = InMode(DisplayMode::GraphicsMode256);
  f.LocateCursor(5, 5);
  f.PrintText("ab\x0C", false);  // form feed blanks the window only
  EXPECT_EQ(f.Cell(5, 5).ch, ' ');
  EXPECT_EQ(f.CursorRow(), 1);
}

TEST(Display, AnyBytesPrintSafely) {
  for (DisplayMode mode : {DisplayMode::GraphicsMode256, DisplayMode::GraphicsMode16, DisplayMode::TextMode}) {
    Display d = InMode(mode);
    std::string all;
    // The counter is an int because an 8-bit one would wrap to 0 and never reach 256. The string
    // holds the zero byte and the control codes too.
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    for (int row = 1; row <= d.Rows(); ++row) {
      d.LocateCursor(row, 1);
      d.PrintText(all, true);
      // Starting at the last column makes the 512 bytes wrap at once, and on the lower rows scroll
      // as well. A fatal error from any print would fail the test, as nothing here catches it.
      d.LocateCursor(row, d.Columns());
      d.PrintText(all + all, false);
    }
    EXPECT_GE(d.BellCount(), 1);
  }
}

TEST(Display, RestoreStartMode) {
  Display d = InMode(DisplayMode::GraphicsMode256);
  // This gives 80 columns, where a plain switch to text from the 256-colour mode would give 40.
  d.RestoreStartMode();
  EXPECT_EQ(d.Mode(), DisplayMode::TextMode);
  EXPECT_EQ(d.Columns(), 80);
  Display t = InMode(DisplayMode::TextMode);
  t.PrintText("Farvel", false);
  t.RestoreStartMode();
  EXPECT_EQ(t.Cell(1, 1).ch, 'F');  // the text stays on a normal end
}

}  // namespace
}  // namespace vostek
