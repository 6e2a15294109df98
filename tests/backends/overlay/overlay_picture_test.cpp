// The composed picture: the game's frame enlarged, untouched outside the marks,
// dimmed only under the help card, and the marks where they belong.

#include "backends/overlay/overlay_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/support/frames.h"

namespace vostek {
namespace {

struct Picture {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(320 * 200);
  std::array<Rgb6, 256> palette{};
  Picture() {
    for (int i = 0; i < 256; ++i)
      palette[static_cast<std::size_t>(i)] = Rgb6{static_cast<std::uint8_t>(i % 64), 40, 63};
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i / 320 + i % 320) % 256);
  }
  FrameView View() const { return test::GraphicsFrame(pixels.data(), palette.data()); }
  // The game's colour of composed pixel (x, y) at twice the size.
  std::uint32_t At(int x, int y) const {
    const Rgb6 c = palette[pixels[static_cast<std::size_t>(y / 2 * 320 + x / 2)]];
    return static_cast<std::uint32_t>(Expand6(c.r)) << 16 | static_cast<std::uint32_t>(Expand6(c.g)) << 8 |
           Expand6(c.b);
  }
};

// The right and bottom edges are exclusive: x = 10 with w = 5 covers 10 to 14, and an empty
// rectangle contains nothing.
bool Inside(const PixelRect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

TEST(OverlayPicture, SizeIsTheFrameEnlargedToAboutSixHundredFortyWide) {
  Picture p;
  const FrameView v = p.View();
  EXPECT_EQ(OverlayPictureSize(&v).width, 640);
  EXPECT_EQ(OverlayPictureSize(&v).height, 400);
  EXPECT_EQ(OverlayPictureSize(nullptr).width, 640);
}

TEST(OverlayPicture, MarksCoverOnlyTheirPlaces) {
  Picture p;
  const FrameView v = p.View();
  for (HelpLanguage language : {HelpLanguage::English, HelpLanguage::Danish}) {
    std::vector<std::uint32_t> out;
    ComposeOverlayPicture(&v, HostOverlay{false, true, true}, language, out);
    ASSERT_EQ(out.size(), 640u * 400u);
    const OverlayPlaces places = OverlayPlacesFor({640, 400}, language);
    int changedInside = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        const bool mark = Inside(places.paused, x, y) || Inside(places.cue, x, y);
        const bool same = out[static_cast<std::size_t>(y * 640 + x)] == p.At(x, y);
        if (!mark) {
          ASSERT_TRUE(same) << x << "," << y;
        }
        changedInside += mark && !same;
      }
    }
    EXPECT_GT(changedInside, places.paused.w * places.paused.h / 2);
    // The cue sits at the picture's bottom right edge; the paused mark stands
    // clear of the round's status line, the game's top ten rows.
    EXPECT_GT(places.cue.x + places.cue.w, 600);
    EXPECT_GT(places.cue.y, 350);
    EXPECT_GT(places.paused.y, 2 * 10);
  }
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The rat cues stand at their edges above the rats' row, apart from each other
// and from the Enter cue; the close hint at the bottom. Each covers only its place.
TEST(OverlayPicture, TheRatCuesAndTheCloseHintStandApart) {
  Picture p;
  const FrameView v = p.View();
  for (HelpLanguage language : {HelpLanguage::English, HelpLanguage::Danish}) {
    const OverlayPlaces places = OverlayPlacesFor({640, 400}, language);
    EXPECT_EQ(places.ratLeft.x, 4);
    EXPECT_EQ(places.ratRight.x + places.ratRight.w, 636);
    for (const PixelRect& r : {places.ratLeft, places.ratRight}) {
      EXPECT_LT(r.y + r.h, 2 * 169) << "above the rats";
      EXPECT_GT(r.y, 2 * 120) << "near the ground";
      EXPECT_FALSE(Overlap(r, places.cue));
    }
    EXPECT_FALSE(Overlap(places.ratLeft, places.ratRight));
    EXPECT_GE(places.closeHint.x, 0);
    EXPECT_LE(places.closeHint.y + places.closeHint.h, 400);
    HostOverlay overlay;
    overlay.ratFromLeft = overlay.ratFromRight = overlay.closeHint = true;
    std::vector<std::uint32_t> out;
    ComposeOverlayPicture(&v, overlay, language, out);
    int changed = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        const bool mark =
            Inside(places.ratLeft, x, y) || Inside(places.ratRight, x, y) || Inside(places.closeHint, x, y);
        const bool same = out[static_cast<std::size_t>(y * 640 + x)] == p.At(x, y);
        if (!mark) {
          ASSERT_TRUE(same) << x << "," << y;
        }
        changed += !same;
      }
    }
    EXPECT_GT(changed, places.ratLeft.w * places.ratLeft.h);
  }
}

TEST(OverlayPicture, TheHelpCardDimsThePictureAroundIt) {
  Picture p;
  const FrameView v = p.View();
  std::vector<std::uint32_t> out;
  ComposeOverlayPicture(&v, HostOverlay{true, false, true}, HelpLanguage::English, out);
  const OverlayPlaces places = OverlayPlacesFor({640, 400}, HelpLanguage::English);
  EXPECT_GE(places.card.x, 0);
  EXPECT_GE(places.card.y, 0);
  EXPECT_LE(places.card.x + places.card.w, 640);
  EXPECT_LE(places.card.y + places.card.h, 400);
  // Steps of 7 and 5 are odd, so the samples fall on both halves of the doubled pixels.
  for (int y = 0; y < 400; y += 7) {
    for (int x = 0; x < 640; x += 5) {
      if (Inside(places.card, x, y)) continue;
      const std::uint32_t game = p.At(x, y), shown = out[static_cast<std::size_t>(y * 640 + x)];
      // Each channel is quartered; the mask clears the two bits shifted in from the channel above,
      // so 0xff becomes 0x3f.
      ASSERT_EQ(shown, (game >> 2) & 0x3f3f3fu) << x << "," << y;  // the cue is not drawn over the card
    }
  }
}

TEST(OverlayPicture, WithoutAFrameTheCardStandsOnBlack) {
  std::vector<std::uint32_t> out;
  ComposeOverlayPicture(nullptr, HostOverlay{true, false, false}, HelpLanguage::Danish, out);
  ASSERT_EQ(out.size(), 640u * 400u);
  EXPECT_EQ(out[0], 0u);
  const OverlayPlaces places = OverlayPlacesFor({640, 400}, HelpLanguage::Danish);
  EXPECT_NE(out[static_cast<std::size_t>((places.card.y + 4) * 640 + places.card.x + 4)], 0u);
}

}  // namespace
}  // namespace vostek
