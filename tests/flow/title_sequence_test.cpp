// The title: the palette passes, the four strips, and the wait for an Enter
// pressed after loading.

#include "flow/title_sequence.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "platform/fatal_error.h"
#include "tests/support/default_palette.h"
#include "tests/support/rig.h"

namespace vostek {
namespace {

using test::kSecond;

// A valid PaletteValue for each entry, different for every entry.
std::int32_t ColourOf(int entry) { return (entry & 63) | ((entry >> 6) << 8) | ((63 - (entry & 63)) << 16); }

std::uint8_t StripPixel(int n, int x, int y) { return static_cast<std::uint8_t>(x * 3 + y * 7 + n * 41); }

class TitleTest : public ::testing::Test {
 protected:
  test::Rig stage;
  std::unique_ptr<PictureBuffer> picture = std::make_unique<PictureBuffer>();

  void SetUp() override {
    WritePalette(233);
    for (int n = 1; n <= 4; ++n) WriteStrip(n);
    stage.host.SetTimeLimit(10 * kSecond);
  }
  void WritePalette(int values, std::string_view after = "") const {
    std::string text;
    for (int i = 0; i < values; ++i) text += " " + std::to_string(ColourOf(i)) + " \r\n";
    text += after;
    test::WriteBytes(stage.platform.File("VUTTRO0.PIC"), std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  void WriteStrip(int n) const {
    constexpr int w = 320, h = 50, length = 4 + w * h;
    std::vector<std::uint8_t> bytes = {0xFD,        0x00,           0xA0,         0x00, 0x00, length & 0xFF,
                                       length >> 8, (w * 8) & 0xFF, (w * 8) >> 8, h,    0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) bytes.push_back(StripPixel(n, x, y));
    test::WriteBytes(stage.platform.File(("VUTTRO" + std::to_string(n) + ".PIC").c_str()), bytes);
  }
  void Run() { RunTitleSequence(stage.platform, *picture); }
  // The error number the title stops with, or nothing.
  std::optional<int> RunError() {
    try {
      Run();
    } catch (const FatalError& e) {
      return e.number;
    }
    return std::nullopt;
  }
  // Every pixel of the cell at text row r, column c (40 x 25 grid).
  std::vector<std::uint8_t> CellPixels(int r, int c) const {
    std::vector<std::uint8_t> p;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) p.push_back(stage.display.Pixel(8 * (c - 1) + x, 8 * (r - 1) + y));
    return p;
  }
};

TEST_F(TitleTest, ShowsTheTitlePaletteAndTheFourStrips) {
  stage.host.Press(kSecond, HostKey::Enter);
  Run();
  EXPECT_EQ(stage.display.Mode(), DisplayMode::GraphicsMode256);
  for (int i = 0; i <= 232; ++i) {
    const std::int32_t v = ColourOf(i);
    const Rgb6 expected{static_cast<std::uint8_t>(v & 63), static_cast<std::uint8_t>((v >> 8) & 63),
                        static_cast<std::uint8_t>((v >> 16) & 63)};
    ASSERT_EQ(stage.display.PaletteEntry(i), expected) << i;
  }
  for (int i = 233; i <= 255; ++i) {
    const auto& want = test::kDefaultPalette[static_cast<std::size_t>(i)];
    const Rgb6 got = stage.display.PaletteEntry(i);
    ASSERT_EQ((std::array<int, 3>{got.r, got.g, got.b}), want) << i;
  }
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(stage.display.Pixel(x, y), StripPixel(1 + y / 50, x, y % 50)) << x << "," << y;
  // The last of the 233 passes painted the texts in colour 232.
  EXPECT_EQ(stage.display.Foreground(), 232);
  EXPECT_EQ(stage.host.Now(), kSecond);
}

TEST_F(TitleTest, PassesPaintTheTextsInEachNewColour) {
  struct Case {
    int values;      // the file ends after these
    int lastColour;  // the colour of the last pass that ran
  };
  // The pass after the file's last value stops with error 62.
  for (const Case c : {Case{1, 0}, Case{2, 1}, Case{232, 231}}) {
    test::Rig s;
    s.host.SetTimeLimit(10 * kSecond);
    std::string text;
    for (int i = 0; i < c.values; ++i) text += std::to_string(ColourOf(i)) + "\r\n";
    test::WriteBytes(s.platform.File("VUTTRO0.PIC"), std::vector<std::uint8_t>(text.begin(), text.end()));
    PictureBuffer buffer{};
    try {
      RunTitleSequence(s.platform, buffer);
      FAIL() << c.values;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.number, error::kInputPastEnd) << c.values;
    }
    EXPECT_EQ(s.display.RowText(12).substr(12, 14), "Loading Vostek");
    EXPECT_EQ(s.display.RowText(14).substr(6, 25), "Special Quillvane Edition");
    EXPECT_EQ(s.display.Foreground(), c.lastColour);
    // The L of "Loading": its set pixels in the pass's colour, the rest 0.
    bool any = false;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const std::uint8_t p = s.display.Pixel(96 + x, 88 + y);
        EXPECT_TRUE(p == 0 || p == c.lastColour) << int{p};
        any = any || p == c.lastColour;
      }
    EXPECT_TRUE(any || c.lastColour == 0);
  }
}

TEST_F(TitleTest, ValuesAfterThe233rdAreNotRead) {
  WritePalette(233, "4144959\r\nnot a number\r\n99999999999\r\n-5\r\n");
  stage.host.Press(kSecond, HostKey::Enter);
  EXPECT_EQ(RunError(), std::nullopt);
}

TEST_F(TitleTest, KeysPressedWhileLoadingDoNotCount) {
  // Keys at the start and in the middle of the loading (it lasts about a second)
  // wait in the keyboard and are dropped once the strips are shown.
  stage.host.Press(0, HostKey::Enter);
  stage.host.Press(0, HostKey::Character, U'x');
  stage.host.Press(0, HostKey::KeypadEnter);
  stage.host.Press(500000, HostKey::Enter);
  stage.host.Press(800000, HostKey::KeypadEnter);
  stage.host.Press(2 * kSecond, HostKey::Enter);
  Run();
  EXPECT_EQ(stage.host.Now(), 2 * kSecond);
}

// The loading listens to the window: a close in the middle of it ends the run at once.
TEST_F(TitleTest, WindowClosedWhileLoadingEndsAtOnce) {
  stage.host.Quit(300000);
  EXPECT_THROW(Run(), ProgramEnd);
  EXPECT_LT(stage.host.Now(), 320000);
  EXPECT_NE(stage.display.RowText(12).find("Loading Vostek"), std::string::npos);
}

// Data files that would never give a value or would block: a link to /dev/zero,
// a FIFO with no writer (opened without waiting for one, then refused), a sparse
// file of 4 GiB of zeros. Each ends the title with its numbered report at once:
// no time passes in the game, and little in the real world.
struct BadDataCase {
  const char* what;
  const char* file;
  enum Kind { kDevZero, kFifo, kZeros } kind;
  int error;
};

void PrintTo(const BadDataCase& c, std::ostream* out) { *out << c.what; }

class BadDataFile : public TitleTest, public ::testing::WithParamInterface<BadDataCase> {};

TEST_P(BadDataFile, EndsWithItsReportAtOnce) {
  const BadDataCase& c = GetParam();
  const std::filesystem::path file = stage.platform.File(c.file);
  std::filesystem::remove(file);
  switch (c.kind) {
    case BadDataCase::kDevZero:
      std::filesystem::create_symlink("/dev/zero", file);
      break;
    case BadDataCase::kFifo:
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
      break;
    case BadDataCase::kZeros:
      std::ofstream(file).close();  // made empty
      std::filesystem::resize_file(file, std::uintmax_t{4} << 30);
      break;
  }
  stage.host.Press(kSecond, HostKey::Enter);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunError(), c.error);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // No game time passes; the real time is only guarded against a hang (how
  // fast it is, is a figure for benchmarks, not a test: sanitizers are slow).
  EXPECT_LT(stage.host.Now(), kSecond);
  EXPECT_LT(seconds, 30.0);
}

const BadDataCase kBadDataCases[] = {
    {"PaletteDevZero", "VUTTRO0.PIC", BadDataCase::kDevZero, error::kPathFileAccessError},
    {"PaletteFifo", "VUTTRO0.PIC", BadDataCase::kFifo, error::kPathFileAccessError},
    // The bound ends the file: one empty item, then the end that comes early.
    {"PaletteZeros", "VUTTRO0.PIC", BadDataCase::kZeros, error::kInputPastEnd},
    {"PictureDevZero", "VUTTRO1.PIC", BadDataCase::kDevZero, error::kPathFileAccessError},
    {"PictureFifo", "VUTTRO1.PIC", BadDataCase::kFifo, error::kPathFileAccessError},
    {"PictureZeros", "VUTTRO1.PIC", BadDataCase::kZeros, error::kBadFileMode},
};
INSTANTIATE_TEST_SUITE_P(Title, BadDataFile, ::testing::ValuesIn(kBadDataCases),
                         [](const auto& param) { return std::string(param.param.what); });

// The peak memory of a process of its own that shows the title from a palette of
// 233 values followed by 100 MB: the file is read only as far as the values go.
TEST_F(TitleTest, HugePaletteFileLoadsInLittleMemory) {
  {
    std::string text;
    for (int i = 0; i < 233; ++i) text += " " + std::to_string(ColourOf(i)) + " \r\n";
    std::ofstream out(stage.platform.File("VUTTRO0.PIC"), std::ios::binary | std::ios::trunc);
    out << text;
    std::string megabyte;
    while (megabyte.size() < 1000000) megabyte += "123456789 987654321,\r\n4144959\n";
    for (int i = 0; i < 100; ++i) out << megabyte;
  }
  ASSERT_GT(std::filesystem::file_size(stage.platform.File("VUTTRO0.PIC")), 100000000u);
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    stage.host.Press(kSecond, HostKey::Enter);
    const bool shown = !RunError() && stage.display.Pixel(5, 160) == StripPixel(4, 5, 10);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const long peakKilobytes[2] = {shown ? 1L : 0L, usage.ru_maxrss};
    [[maybe_unused]] const ssize_t n = ::write(report[1], peakKilobytes, sizeof peakKilobytes);
    ::_exit(0);
  }
  ::close(report[1]);
  long result[2] = {0, 0};
  const ssize_t got = ::read(report[0], result, sizeof result);
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof result));
  EXPECT_EQ(result[0], 1) << "the title was not shown";
  std::printf("peak memory of the process that showed the title: %ld kB\n", result[1]);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' shadow memory and quarantine make every figure larger; the
  // relaxed bound still tells a file read only as far as its values from a file
  // of 100 MB held in memory.
  EXPECT_LT(result[1], 80 * 1024);
#else
  EXPECT_LT(result[1], 30 * 1024);
#endif
}

TEST_F(TitleTest, OnlyEnterEndsTheWait) {
  struct Case {
    std::string_view name;
    HostKey key;
    char32_t character;
    bool ends;
  };
  const Case cases[] = {
      {"Enter", HostKey::Enter, 0, true},        {"keypad Enter", HostKey::KeypadEnter, 0, true},
      {"right arrow", HostKey::Right, 0, false}, {"space", HostKey::Character, U' ', false},
      {"Esc", HostKey::Escape, 0, false},        {"M", HostKey::Character, U'M', false},
  };
  for (const Case& c : cases) {
    test::Rig s;
    s.host.SetTimeLimit(5 * kSecond);
    for (const char* name : {"VUTTRO0.PIC", "VUTTRO1.PIC", "VUTTRO2.PIC", "VUTTRO3.PIC", "VUTTRO4.PIC"})
      std::filesystem::copy_file(stage.platform.File(name), s.platform.File(name));
    s.host.Press(kSecond, c.key, c.character);
    bool ended = true;
    PictureBuffer buffer{};
    try {
      RunTitleSequence(s.platform, buffer);
    } catch (const ScriptExhausted&) {
      ended = false;
    }
    EXPECT_EQ(ended, c.ends) << c.name;
  }
}

TEST_F(TitleTest, MissingStripStopsWithFileNotFound) {
  std::filesystem::remove(stage.platform.File("VUTTRO3.PIC"));
  EXPECT_EQ(RunError(), error::kFileNotFound);
  // Strips 1 and 2 are already shown.
  EXPECT_EQ(stage.display.Pixel(5, 60), StripPixel(2, 5, 10));
  EXPECT_EQ(stage.display.Pixel(5, 110), 0);
}

TEST_F(TitleTest, MissingPaletteStopsWithFileNotFound) {
  std::filesystem::remove(stage.platform.File("VUTTRO0.PIC"));
  EXPECT_EQ(RunError(), error::kFileNotFound);
}

}  // namespace
}  // namespace vostek
