// The title sequence: the palette under flashing texts, the picture, the wait for a key.
#include "flow/title_sequence.h"

#include <array>

#include "platform/data_files.h"

namespace vostek {
namespace {

constexpr int kTitleColours = 233;  // palette entries 0 to 232; 233 to 255 keep the default
constexpr int kStrips = static_cast<int>(kTitleStripFiles.size());
constexpr int kStripHeight = 50;

constexpr std::array<LoadingLine, 2> kLoadingLines = {{
    {12, 13, "Loading Vostek"},
    {14, 7, "Special Quillvane Edition"},
}};

}  // namespace

void RunTitleSequence(Platform& platform, PictureBuffer& picture) {
  Display& display = platform.display;
  Machine& machine = platform.machine;

  display.SetScreenMode(DisplayMode::GraphicsMode256);
  ShowPaletteLoading(platform, platform.File(kTitlePaletteFile), kTitleColours, kLoadingLines);
  display.ClearScreen();

  // The four strips; XOR onto the cleared screen shows each strip's pixels as
  // stored.
  for (int n = 1; n <= kStrips; ++n) {
    LoadImageFile(platform.File(kTitleStripFiles[static_cast<std::size_t>(n - 1)]), picture, 1);
    DrawSprite(display, 0, kStripHeight * (n - 1), picture, 1, DrawAction::Xor);
  }

  // Keys pressed while the title loaded do not count, Enter included.
  while (!machine.PollKey().empty()) {
  }
  // Enter on either keyboard reads as the single character 13; an arrow is two
  // bytes. The title shows its own prompt, so the host shows no cue of its own.
  WaitForEnter(machine, false);
}

}  // namespace vostek
