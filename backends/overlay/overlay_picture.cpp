// The composed picture: the game's frame enlarged by a whole number, then the
// help card over it dimmed, the paused mark and the Enter cue in the ROM font.

#include "backends/overlay/overlay_picture.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/codepage.h"
#include "platform/font.h"
#include "platform/host/utf8.h"

namespace vostek {

namespace {

constexpr int kCell = 8, kCellHeight = 16;
constexpr std::uint32_t kCardBack = 0x101a40, kCardEdge = 0x8090d0, kCardText = 0xe0e0e0, kCardHeading = 0xffe060;
constexpr std::uint32_t kMarkBack = 0x000000, kMarkEdge = 0xc0c0c0, kPausedText = 0xffffff, kCueText = 0xffe060;
// The cue's arrow: the code page's left-pointing triangle and a box corner, as
// the Enter key is drawn on many keyboards.
constexpr std::array<std::uint8_t, 2> kEnterArrow = {17, 217};
// The rat cue's arrows, two of the code page's triangles pointing to the edge.
constexpr std::array<std::uint8_t, 2> kLeftArrow = {17, 17}, kRightArrow = {16, 16};
constexpr std::uint32_t kRatEdge = 0xff6040, kRatText = 0xffffff, kHintText = 0xc0c0c0;
// The rats walk on the game's row 169 of 200: the cue stands just above them.
constexpr int kRatRow = 169, kGameRows = 200;

// Borrows the pixels, which must hold width * height entries and must not be reallocated while it
// is in use. Its methods are const but do write through the pointer.
struct Canvas {
  std::uint32_t* pixels;
  int width, height;
  void Fill(const PixelRect& r, std::uint32_t colour) const {
    // Rows are clipped because a box can be taller than the picture: on one 200 rows high the card
    // of 352 starts at y = -76.
    for (int y = std::max(0, r.y); y < std::min(height, r.y + r.h); ++y) {
      std::fill(pixels + y * width + std::max(0, r.x), pixels + y * width + std::min(width, r.x + r.w), colour);
    }
  }
  void Frame(const PixelRect& r, std::uint32_t fill, std::uint32_t edge) const {
    Fill(r, edge);
    // The inner fill leaves two pixels of the edge colour on each side.
    Fill(PixelRect{r.x + 2, r.y + 2, r.w - 4, r.h - 4}, fill);
  }
  void Glyph(int x, int y, std::uint8_t ch, std::uint32_t colour) const {
    const auto& rows = kFont8x16[ch];
    for (int row = 0; row < kCellHeight; ++row) {
      if (y + row < 0 || y + row >= height) continue;
      for (int bit = 0; bit < kCell; ++bit) {
        // The top bit of a row is its leftmost pixel. Clear bits draw nothing, so the background
        // shows through.
        if ((rows[static_cast<std::size_t>(row)] & (0x80 >> bit)) != 0 && x + bit >= 0 && x + bit < width) {
          pixels[(y + row) * width + x + bit] = colour;
        }
      }
    }
  }
  // UTF-8 text, each character in its code page glyph (a character the code page
  // lacks shows as '?'); returns the x after it.
  int Text(int x, int y, std::string_view text, std::uint32_t colour) const {
    std::array<char32_t, 128> characters{};
    const std::size_t n = DecodeUtf8(text, characters);
    for (std::size_t i = 0; i < n; ++i, x += kCell) Glyph(x, y, UnicodeToCodePage(characters[i]).value_or('?'), colour);
    return x;
  }
};

int Length(std::string_view text) {
  std::array<char32_t, 128> characters{};
  return static_cast<int>(DecodeUtf8(text, characters));
}

void Dim(std::span<std::uint32_t> pixels) {
  // The mask drops the bits that the shift pushes from one channel into the next, and the top
  // byte: 0xffe060 becomes 0x3f3818.
  for (std::uint32_t& p : pixels) p = (p >> 2) & 0x3f3f3f;  // a quarter of each channel
}

}  // namespace

RenderSize OverlayPictureSize(const FrameView* frame) {
  if (frame == nullptr) return {640, 400};
  const RenderSize native = FrameSize(*frame);
  if (native.width <= 0 || native.height <= 0) return {640, 400};
  // Rounds the division up: 320 wide gives 959 / 320 = 2 and so 640, 360 wide gives 2 and so 720.
  const int k = std::max(1, (640 + native.width - 1) / native.width);
  return {native.width * k, native.height * k};
}

OverlayPlaces OverlayPlacesFor(RenderSize size, HelpLanguage language) {
  OverlayPlaces places;
  const auto lines = HelpCardLines(language);
  const int cardW = (kHelpCardColumns + 4) * kCell, cardH = (static_cast<int>(lines.size()) + 2) * kCellHeight;
  places.card = {(size.width - cardW) / 2, (size.height - cardH) / 2, cardW, cardH};
  const int pausedW = (Length(PausedText(language)) + 4) * kCell, markH = kCellHeight + 8;
  // In the middle, clear of the round's status line along the top.
  places.paused = {(size.width - pausedW) / 2, (size.height - markH) / 2, pausedW, markH};
  const int cueW = (Length(EnterCueText(language)) + 1 + static_cast<int>(kEnterArrow.size()) + 2) * kCell;
  places.cue = {size.width - cueW - 4, size.height - markH - 4, cueW, markH};
  const int ratY = size.height * kRatRow / kGameRows - markH - 12;
  const int leftW = (Length(RatCueText(language, true)) + 3 + 2) * kCell;
  const int rightW = (Length(RatCueText(language, false)) + 3 + 2) * kCell;
  places.ratLeft = {4, ratY, leftW, markH};
  // A row higher: rats may come in from both sides at once.
  places.ratRight = {size.width - rightW - 4, ratY - markH - 6, rightW, markH};
  const int hintW = (Length(CloseHintText(language)) + 2) * kCell;
  places.closeHint = {(size.width - hintW) / 2, size.height - markH - 4, hintW, markH};
  return places;
}

void ComposeOverlayPicture(const FrameView* frame, const HostOverlay& overlay, HelpLanguage language,
                           std::vector<std::uint32_t>& out) {
  const RenderSize size = OverlayPictureSize(frame);
  out.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
  if (frame != nullptr) {
    const RenderSize native = FrameSize(*frame);
    if (native.width > 0 && native.height > 0 && native.width * native.height <= kMaxRenderPixels) {
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(native.width) *
                                        static_cast<std::size_t>(native.height));
      RenderFrame(*frame, pixels);
      const int k = size.width / native.width;
      for (int y = 0; y < size.height; ++y) {
        const std::uint32_t* from = pixels.data() + (y / k) * native.width;
        std::uint32_t* to = out.data() + y * size.width;
        for (int x = 0; x < size.width; ++x) to[x] = from[x / k];
      }
    }
  }
  const Canvas canvas{out.data(), size.width, size.height};
  const OverlayPlaces places = OverlayPlacesFor(size, language);
  if (overlay.helpCard) {
    Dim(out);
    canvas.Frame(places.card, kCardBack, kCardEdge);
    int y = places.card.y + kCellHeight;
    bool heading = true;
    for (std::string_view line : HelpCardLines(language)) {
      canvas.Text(places.card.x + 2 * kCell, y, line, heading ? kCardHeading : kCardText);
      heading = false;
      y += kCellHeight;
    }
  }
  if (overlay.paused) {
    canvas.Frame(places.paused, kMarkBack, kMarkEdge);
    canvas.Text(places.paused.x + 2 * kCell, places.paused.y + 4, PausedText(language), kPausedText);
  }
  if (!overlay.helpCard) {
    if (overlay.ratFromLeft) {
      canvas.Frame(places.ratLeft, kMarkBack, kRatEdge);
      int x = places.ratLeft.x + kCell;
      for (std::uint8_t ch : kLeftArrow) {
        canvas.Glyph(x, places.ratLeft.y + 4, ch, kRatEdge);
        x += kCell;
      }
      canvas.Text(x + kCell, places.ratLeft.y + 4, RatCueText(language, true), kRatText);
    }
    if (overlay.ratFromRight) {
      canvas.Frame(places.ratRight, kMarkBack, kRatEdge);
      int x =
          canvas.Text(places.ratRight.x + kCell, places.ratRight.y + 4, RatCueText(language, false), kRatText) + kCell;
      for (std::uint8_t ch : kRightArrow) {
        canvas.Glyph(x, places.ratRight.y + 4, ch, kRatEdge);
        x += kCell;
      }
    }
    // Grey on black, as a text screen is: the farewell and the reports it
    // waits under are text screens.
    if (overlay.closeHint) {
      canvas.Frame(places.closeHint, kMarkBack, kMarkEdge);
      canvas.Text(places.closeHint.x + kCell, places.closeHint.y + 4, CloseHintText(language), kHintText);
    }
  }
  if (overlay.enterCue && !overlay.helpCard) {
    canvas.Frame(places.cue, kMarkBack, kMarkEdge);
    int x = canvas.Text(places.cue.x + kCell, places.cue.y + 4, EnterCueText(language), kCueText) + kCell;
    for (std::uint8_t ch : kEnterArrow) {
      canvas.Glyph(x, places.cue.y + 4, ch, kCueText);
      x += kCell;
    }
  }
}

}  // namespace vostek
