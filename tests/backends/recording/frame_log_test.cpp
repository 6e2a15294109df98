// The frames of a run as a recording keeps them: the running hash follows every
// frame, a frame log gives back each frame exactly (across mode changes and
// palette changes), and a log that is cut short or is no log gives no frame (a
// changed byte is caught by the recording's checksum). A recording keeps its frame hashes and frames through encoding.

#include "backends/recording/frame_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backends/recording/frame_log_reader.h"
#include "backends/recording/recording.h"
#include "platform/display.h"

namespace vostek {
namespace {

// A frame of its own kind: a graphics frame with a pattern, or a text frame.
struct OwnFrame {
  std::vector<std::uint8_t> pixels;
  std::vector<Rgb6> palette = std::vector<Rgb6>(256);
  std::vector<TextCell> cells;
  // The pointers in view lead into the vectors above. Moving an OwnFrame hands over the vectors'
  // buffers, so they stay good; the view of a copy would still point into the frame it was copied
  // from.
  FrameView view;
};

OwnFrame Graphics(int seed, int width = 320, int height = 200, int mode = 1) {
  OwnFrame f;
  f.pixels.resize(static_cast<std::size_t>(width * height));
  // Seven neighbouring pixels share a value: with seed 1, pixels 0 to 6 are 1 and pixels 7 to 13
  // are 2. The remainder keeps values within 0 to 250, so no pixel uses palette entry 255.
  for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<std::uint8_t>((i / 7 + seed) % 251);
  // The seed also goes into the palette, so frames of different seeds differ in colours as well as
  // pixels. The remainders keep both components within six bits, 0 to 63.
  for (int i = 0; i < 256; ++i)
    f.palette[static_cast<std::size_t>(i)] = Rgb6{std::uint8_t(i % 64), std::uint8_t(seed % 64), 3};
  f.view.mode = static_cast<DisplayMode>(mode);
  f.view.width = width;
  f.view.height = height;
  // Taken only after both vectors have their final size; a later resize could move the buffer and
  // leave this pointer behind.
  f.view.pixels = f.pixels.data();
  f.view.palette = f.palette.data();
  return f;
}

OwnFrame Text(char letter) {
  OwnFrame f;
  f.cells.assign(80 * 25, TextCell{static_cast<std::uint8_t>(letter), 0x1F});
  // One cell unlike the others, so a cell put back in the wrong place can show.
  f.cells[7].ch = '!';
  f.view.mode = DisplayMode::TextMode;
  f.view.cells = f.cells.data();
  f.view.palette = f.palette.data();
  return f;
}

// The order matters: an unchanged frame, a changed one, a larger one in another mode, two text
// screens, then the first size again. The seven frames have the indexes 0 to 6.
std::vector<OwnFrame> SomeFrames() {
  std::vector<OwnFrame> frames;
  frames.push_back(Graphics(1));
  frames.push_back(Graphics(1));  // the same again
  frames.push_back(Graphics(2));
  frames.push_back(Graphics(5, 640, 480, 2));
  frames.push_back(Text('a'));
  frames.push_back(Text('b'));
  frames.push_back(Graphics(9));
  return frames;
}

TEST(FrameLog, GivesBackEveryFrameExactly) {
  std::vector<OwnFrame> frames = SomeFrames();
  FrameLogWriter writer;
  std::vector<std::uint64_t> hashes;
  for (const OwnFrame& f : frames) {
    ScreenCopy copy;
    copy.Take(f.view);
    writer.Add(copy);
    hashes.push_back(copy.Hash());
  }
  const std::vector<std::uint8_t> log = writer.Finish();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // A fresh copy for each index, so nothing left from the frame before can hide a part that was
    // not restored.
    ScreenCopy back;
    ASSERT_TRUE(FrameFromLog(log, i, back)) << "frame " << i;
    EXPECT_EQ(back.Hash(), hashes[i]) << "frame " << i;
  }
  ScreenCopy none;
  EXPECT_FALSE(FrameFromLog(log, frames.size(), none)) << "a frame after the last";
  EXPECT_TRUE(none.Empty());
}

TEST(FrameLog, ACutOrDamagedLogGivesNoFrame) {
  FrameLogWriter writer;
  for (const OwnFrame& f : SomeFrames()) {
    ScreenCopy copy;
    copy.Take(f.view);
    writer.Add(copy);
  }
  const std::vector<std::uint8_t> log = writer.Finish();
  const std::vector<std::uint8_t> cut(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() / 2));
  ScreenCopy back;
  // Frame 6 is the last one, so its data is what a cut loses; earlier frames may still lie in the
  // half that is left.
  EXPECT_FALSE(FrameFromLog(cut, 6, back));
  EXPECT_FALSE(FrameFromLog(std::vector<std::uint8_t>{1, 2, 3}, 0, back));
  EXPECT_FALSE(FrameFromLog({}, 0, back));
}

TEST(FrameLog, TheRunningHashTakesEveryFrameInItsOrder) {
  // Each result is the start of the next step, so the same two hashes chained as 1, 2 and as 2, 1
  // must end differently.
  const std::uint64_t a = ChainFrameHash(ChainFrameHash(kFrameChainStart, 1), 2);
  const std::uint64_t b = ChainFrameHash(ChainFrameHash(kFrameChainStart, 2), 1);
  EXPECT_NE(a, b);
  EXPECT_NE(ChainFrameHash(kFrameChainStart, 1), ChainFrameHash(kFrameChainStart, 3));
  // FNV-1a of the eight bytes 01 00 00 00 00 00 00 00, worked out by hand.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  const std::uint8_t bytes[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  for (std::uint8_t byte : bytes) h = (h ^ byte) * 0x100000001b3ULL;
  EXPECT_EQ(ChainFrameHash(kFrameChainStart, 1), h);
}

TEST(FrameLog, TheFrameHashSeesEveryPixelEveryColourAndEveryCell) {
  OwnFrame a = Graphics(3);
  const std::uint64_t h = FrameHash(a.view);
  // A second frame with buffers of its own must hash alike: the contents count, not the addresses.
  // The temporary lives until the whole expression ends, so its view is good during the call.
  EXPECT_EQ(FrameHash(Graphics(3).view), h);
  for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{63999}}) {
    OwnFrame b = Graphics(3);
    b.pixels[at] ^= 1;
    EXPECT_NE(FrameHash(b.view), h) << "pixel " << at;
  }
  OwnFrame c = Graphics(3);
  // No pixel of this frame has the value 255, yet a change to that entry must still change the
  // hash.
  c.palette[255].b ^= 1;
  EXPECT_NE(FrameHash(c.view), h) << "palette entry 255";
  // Same seed and size, so pixels and palette are equal and only the mode differs.
  OwnFrame d = Graphics(3, 320, 200, 2);
  EXPECT_NE(FrameHash(d.view), h) << "another mode";
  OwnFrame t = Text('x');
  const std::uint64_t th = FrameHash(t.view);
  t.cells[1999].attr ^= 0x80;
  EXPECT_NE(FrameHash(t.view), th) << "the last cell's attribute";
}

// The frame hash is stored in every recording: its values never change.
TEST(FrameLog, TheFrameHashKeepsItsValues) {
  struct Case {
    const char* what;
    OwnFrame frame;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {"320x200, 256 colours", Graphics(3), 0x4ec3a50c16c26168ULL},
      {"640x480, 16 colours", Graphics(5, 640, 480, 2), 0xb938cbb4c5d4427aULL},
      {"13x7, not a whole number of words", Graphics(4, 13, 7), 0x57e33f865cd1e768ULL},
      {"text", Text('x'), 0x84aa1e3575c83c5bULL},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameHash(c.frame.view), c.hash) << c.what;
}

// The hasher that starts again from the first change gives FrameHash exactly,
// whatever changed where: a frame alike, one pixel anywhere (first, last, on
// and beside a mark), the palette alone, a band, another mode or size, text,
// a frame without pixels (whose copy keeps the pixels it had); and its copy is
// the frame.
TEST(FrameLog, TheHasherGivesTheFrameHashOfEveryFrame) {
  constexpr std::size_t kMark = FrameHasher::kMark;
  OwnFrame f = Graphics(1);
  OwnFrame big = Graphics(5, 640, 480, 2);
  OwnFrame odd = Graphics(2, 331, 7);  // not a whole number of marks
  OwnFrame text = Text('q');
  FrameView none = f.view;
  none.pixels = nullptr;
  FrameHasher hasher;
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  const auto check = [&hasher](const FrameView& view, const std::string& what) {
    EXPECT_EQ(hasher.Add(view), FrameHash(view)) << what;
    if (view.pixels != nullptr || view.cells != nullptr) {
      EXPECT_EQ(FrameHash(hasher.Last().View()), FrameHash(view)) << what << ": the copy";
    }
  };
  check(f.view, "the first frame");
  check(f.view, "the same again");
  for (const std::size_t at : {std::size_t{0}, kMark - 1, kMark, kMark + 1, 3 * kMark, f.pixels.size() - 1}) {
    f.pixels[at] ^= 0x55;
    check(f.view, "pixel " + std::to_string(at));
    check(f.view, "pixel " + std::to_string(at) + ", the same again");
  }
  f.palette[17].g ^= 1;
  check(f.view, "the palette alone");
  for (int i = 0; i < 200; ++i) {
    const std::size_t from = next() % f.pixels.size();
    const std::size_t count = 1 + next() % (i % 3 == 0 ? 4000 : 40);
    for (std::size_t k = from; k < std::min(f.pixels.size(), from + count); ++k)
      f.pixels[k] = static_cast<std::uint8_t>(next());
    check(f.view, "band " + std::to_string(from) + "+" + std::to_string(count));
    if (i % 50 == 7) check(big.view, "another mode and size");
    if (i % 50 == 21) check(none, "no pixels");
    if (i % 50 == 33) {
      check(text.view, "text");
      text.cells[next() % text.cells.size()].attr ^= 3;
      check(text.view, "text, a cell changed");
    }
  }
  check(odd.view, "an odd size");
  odd.pixels.back() ^= 1;
  check(odd.view, "an odd size, its last pixel");
  odd.pixels[331 * 7 - kMark] ^= 1;
  check(odd.view, "an odd size, a pixel at the last mark");
}

// The hasher that finds a frame's first change from the display's record gives
// FrameHash exactly, and its copy is the frame: frames drawn as the game draws
// them (pixels and their areas, some past the screen's edges, some drawn again
// with the bytes they had, text, palette entries, each mode), presented after
// every change, after several, or after more than the record holds.
TEST(FrameLog, TheHasherFollowsTheDisplaysRecordOfChanges) {
  Display d;
  FrameHasher hasher;
  std::uint32_t seed = 777;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  const auto check = [&](const std::string& what) {
    const FrameView v = d.View();
    EXPECT_EQ(hasher.Add(v), FrameHash(v)) << what;
    EXPECT_EQ(FrameHash(hasher.Last().View()), FrameHash(v)) << what << ": the copy";
  };
  for (const DisplayMode mode : {DisplayMode::GraphicsMode256, DisplayMode::TextMode, DisplayMode::GraphicsMode16,
                                 DisplayMode::GraphicsMode256}) {
    d.SetScreenMode(mode);
    check("another mode");
    for (int i = 0; i < 400; ++i) {
      const std::string step = std::to_string(static_cast<int>(mode)) + "/" + std::to_string(i);
      const unsigned what = next() % 8;
      if (mode == DisplayMode::GraphicsMode256 && what <= 2) {
        // A rectangle of new pixels, or (2) of the pixels it had, marked as drawn.
        const int x = static_cast<int>(next() % 360) - 20, y = static_cast<int>(next() % 230) - 15;
        const int w = 1 + static_cast<int>(next() % (what == 0 ? 40 : 200)), h = 1 + static_cast<int>(next() % 30);
        for (int py = std::max(y, 0); py < std::min(y + h, kScreenHeight) && what != 2; ++py)
          for (int px = std::max(x, 0); px < std::min(x + w, kScreenWidth); ++px)
            d.Pixels256()[static_cast<std::size_t>(py * kScreenWidth + px)] = static_cast<std::uint8_t>(next());
        d.MarkChanged(x, y, w, h);
      } else if (what <= 4) {
        d.LocateCursor(1 + static_cast<int>(next() % static_cast<unsigned>(d.Rows())),
                       1 + static_cast<int>(next() % 30));
        d.PrintText(std::string(1 + next() % 5, static_cast<char>('A' + next() % 26)), false);
      } else if (what == 5) {
        const auto intensity = [&next] { return static_cast<std::int32_t>(next() % 64); };
        d.SetPaletteEntry(static_cast<int>(next() % 256), intensity() + 256 * intensity() + 65536 * intensity());
      } else if (what == 6) {
        // More changes than the record holds before the next frame.
        for (std::uint64_t k = 0; k <= kChangeRecordSize; ++k) d.LocateCursor(1, 1), d.PrintText("x", false);
      }
      if (next() % 3 != 0) check(step);
    }
  }
}

TEST(FrameLog, ARecordingKeepsItsFrameHashesAndFrames) {
  Recording r;
  r.calls = {1, 0};
  r.frameHashes = {11, 22, 33};
  for (const bool kept : {false, true}) {
    r.frames = kept ? std::vector<std::uint8_t>{9, 8, 7, 6} : std::vector<std::uint8_t>{};
    const RecordBytes bytes = EncodeRecording(r);
    EXPECT_EQ(bytes[4], kRecordingVersion) << "format version";
    EXPECT_EQ(bytes[6], kept ? 1 : 0) << "the flag of kept frames";
    const DecodedRecording d = DecodeRecording(bytes);
    ASSERT_TRUE(d.recording) << d.error;
    EXPECT_EQ(d.recording->frameHashes, r.frameHashes);
    EXPECT_EQ(d.recording->frames, r.frames);
  }
}

// The cues come back as they went, each after its frame; a cue past the last
// frame, or one of no known kind, is a damaged recording.
TEST(FrameLog, ARecordingKeepsItsCues) {
  Recording r;
  r.calls = {1, 0};
  r.frameHashes = {11, 22, 33};
  r.cues = {
      {0, {GameCue::GroundTargetIn, 3}}, {2, {GameCue::Shot, 0}}, {2, {GameCue::Hit, 4}}, {3, {GameCue::Farewell, 0}}};
  const DecodedRecording d = DecodeRecording(EncodeRecording(r));
  ASSERT_TRUE(d.recording) << d.error;
  EXPECT_TRUE(d.recording->cuesKept);
  EXPECT_EQ(d.recording->cues, r.cues);

  struct Case {
    const char* name;
    CueMark cue;
  };
  const Case bad[] = {
      {"after a frame the run never presented", {4, {GameCue::Shot, 0}}},
      {"of no known kind", {1, {static_cast<GameCue>(kGameCueCount + 1), 0}}},
      {"of no target kind", {1, {GameCue::Hit, 5}}},
  };
  for (const Case& c : bad) {
    Recording damaged = r;
    damaged.cues.push_back(c.cue);
    const DecodedRecording refused = DecodeRecording(EncodeRecording(damaged));
    EXPECT_FALSE(refused.recording) << c.name;
    EXPECT_EQ(refused.error, "the recording is damaged (its cues)") << c.name;
  }
}

TEST(FrameLog, AFrameCountBeyondTheRecordingIsRefused) {
  Recording r;
  r.calls = {1, 0};
  r.frameHashes = {11, 22, 33};
  RecordBytes bytes = EncodeRecording(r);
  // The count stands just before the three hashes, the count of no cues and the checksum.
  const std::size_t countAt = bytes.size() - 8 - 4 - 3 * 8 - 4;
  ASSERT_EQ(bytes[countAt], 3);
  bytes[countAt + 3] = 0x7F;
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (std::size_t i = 0; i + 8 < bytes.size(); ++i) h = (h ^ bytes[i]) * 0x100000001b3ULL;
  for (int i = 0; i < 8; ++i)
    bytes[bytes.size() - 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(h >> (8 * i));
  const DecodedRecording d = DecodeRecording(bytes);
  EXPECT_FALSE(d.recording);
  EXPECT_EQ(d.error, "the recording is damaged (its frame hashes)");
}

}  // namespace
}  // namespace vostek
