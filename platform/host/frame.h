#pragma once
// What the display shows at one moment: the data a host backend needs to present
// the current mode's picture. Plain views into the display's own memory.

#include <cstdint>

namespace vostek {

enum class DisplayMode : std::uint8_t { TextMode, GraphicsMode256, GraphicsMode16 };

// One palette entry: three 6-bit intensities, 0 to 63.
struct Rgb6 {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// One cell of the text screen: the character byte (code page 865) and its attribute.
struct TextCell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

// A part of the screen that a change touched, in the mode's own units: pixels
// in a graphics mode, cells in the text mode. The whole screen is {0, 0,
// kWholeScreen, kWholeScreen}.
struct ChangedArea {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const ChangedArea&, const ChangedArea&) = default;
};
inline constexpr int kWholeScreen = 1 << 20;

// How many of the latest changes a frame's record holds: more than a frame of
// the round makes (every glyph of its texts and every sprite is one).
inline constexpr std::uint64_t kChangeRecordSize = 1024;

struct FrameView {
  DisplayMode mode = DisplayMode::TextMode;
  int width = 0, height = 0;             // pixels in a graphics mode
  int columns = 80, rows = 25;           // text grid
  const std::uint8_t* pixels = nullptr;  // width * height palette indices (graphics modes)
  const Rgb6* palette = nullptr;         // 256 entries
  const TextCell* cells = nullptr;       // columns * rows cells (TextMode)
  // Where the picture changed: every change raises `version` by one, and the
  // change that made version v is changes[v % kChangeRecordSize]. A presenter
  // that showed version u of the same `changes` needs to redraw only the areas
  // of versions u + 1 to `version`. Without a record (null) all is new.
  std::uint64_t version = 0;
  const ChangedArea* changes = nullptr;  // kChangeRecordSize entries
};

}  // namespace vostek
