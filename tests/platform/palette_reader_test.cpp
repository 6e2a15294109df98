// PaletteFile items as INPUT# splits them and VAL converts them, and the loading
// display that fills the palette from a file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/assets.h"
#include "platform/display.h"
#include "platform/fatal_error.h"
#include "tests/support/fatal_error_of.h"
#include "tests/support/files.h"
#include "tests/support/rig.h"

namespace vostek {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// How a file's bytes split into items: the values read in turn, then the error
// the next read raises (62 at the end of the file).
struct SplitCase {
  const char* name;
  std::string_view file;
  std::vector<std::int32_t> values;
  int nextError = error::kInputPastEnd;
};

const SplitCase kSplitCases[] = {
    {"BlankValueBlankCrLfPerLine", " 4144959 \r\n 7 \r\n", {4144959, 7}},
    {"DigitsAloneCrLf", "12\r\n34\r\n", {12, 34}},
    {"CommasOnOneLine", "1,2,3\r\n", {1, 2, 3}},
    {"EmptyLineIsZero", "5\r\n\r\n6\r\n", {5, 0, 6}},
    {"MixedSeparators", "1, 2 ,3 4\r\n5,\r\n6", {1, 2, 3, 4, 5, 0, 6}},
    {"SpaceThenCommaEndsOneItem", "7   ,8", {7, 8}},
    {"CrWithoutLineFeedLeavesNextByte", "1\r2\r\n", {1, 2}},
    {"LineFeedStaysInTheItem", "1\n2\r\n3\r\n", {12, 3}},
    {"UnixLinesRunTogether", "10\n20\n", {1020}},
    {"CrAfterLineFeedsIsDropped", "1\n\n\r2\r\n", {12}},
    {"SecondCrAfterLineFeedEndsItem", "1\n\r\r\n9\r\n", {1, 9}},
    {"LeadingLineFeedSkipped", "\n7\r\n", {7}},
    {"ByteZeroDropped",
     std::string_view("1\0"
                      "2\r\n",
                      5),
     {12}},
    {"ByteZeroAlone", std::string_view("\0\r\n", 3), {0}},
    {"Byte26EndsTheFile",
     "5\r\n\x1A"
     "6\r\n",
     {5}},
    {"Byte26EndsTheItem",
     "7\x1A"
     "8",
     {7}},
    {"LeadingBlanksAndTab", "   42\r\n\t43\r\n", {42, 43}},
    {"EndOfFileEndsLastItem", "3", {3}},
    {"TrailingSpacesAtEnd", "3   ", {3}},
    {"OnlySpaces", "    ", {}},
    {"EmptyFile", "", {}},
    {"OverflowIsRaisedOnItsItem", "1\r\n2147483648\r\n", {1}, error::kOverflow},
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class PaletteSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PaletteSplit, ReadsItemsInTurn) {
  const SplitCase& c = GetParam();
  PaletteReader reader(Bytes(c.file));
  for (std::int32_t expected : c.values) EXPECT_EQ(reader.ReadPaletteValue(), expected);
  EXPECT_EQ(ErrorOf([&] { reader.ReadPaletteValue(); }), c.nextError);
}

INSTANTIATE_TEST_SUITE_P(Items, PaletteSplit, ::testing::ValuesIn(kSplitCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A file is read in pieces as it goes; its items come out exactly as from the
// same bytes in memory, also where an item straddles the pieces.
TEST(PaletteStream, FileGivesTheSameItemsAsMemory) {
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    text += std::to_string(i * 37 % 100000);
    text += i % 3 == 0 ? " \r\n" : i % 3 == 1 ? "," : "  ";
  }
  test::TempFolder folder;
  const std::filesystem::path file = folder.Path() / "P.PIC";
  test::WriteText(file, text);
  PaletteReader fromFile(file), fromMemory(Bytes(text));
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(fromFile.ReadPaletteValue(), fromMemory.ReadPaletteValue()) << i;
  EXPECT_EQ(ErrorOf([&] { fromFile.ReadPaletteValue(); }), error::kInputPastEnd);
}

// One endless item keeps only its start, so memory stays small; what follows it
// is read as usual.
TEST(PaletteStream, AnEndlessItemKeepsItsStart) {
  // NOLINTNEXTLINE(bugprone-string-constructor): ten million line feeds, on purpose
  std::string text = "5" + std::string(10000000, '\n') + "9\r\n7\r\n";
  PaletteReader reader(Bytes(text));
  EXPECT_EQ(reader.ReadPaletteValue(), 5);
  EXPECT_EQ(reader.ReadPaletteValue(), 7);
}

void Interrupted(int /*signal*/) {}

// A read that a signal interrupts is made again: the values come through whole.
TEST(PaletteStream, ReadInterruptedBySignalIsRetried) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  struct sigaction action {
  }, old{};
  action.sa_handler = Interrupted;  // no SA_RESTART: a blocked read returns EINTR
  ::sigaction(SIGUSR1, &action, &old);
  // A reader that gave up early must fail the test, not end it by SIGPIPE.
  const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
  const pthread_t reader = ::pthread_self();
  std::thread writer([&] {
    const int fd = pipeEnds[1];
    [[maybe_unused]] ssize_t n = ::write(fd, "1\r\n", 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the reader now waits in read
    ::pthread_kill(reader, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    n = ::write(fd, "2\r\n3\r\n", 6);
    ::close(fd);
  });
  std::vector<std::int32_t> values;
  const int error = ErrorOf([&] {
    PaletteReader palette{UniqueFd(pipeEnds[0])};
    for (int i = 0; i < 3; ++i) values.push_back(palette.ReadPaletteValue());
  });
  writer.join();
  ::sigaction(SIGUSR1, &old, nullptr);
  std::signal(SIGPIPE, oldPipe);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2, 3}));
}

// A palette file is read no further than kMaxDataFileRead: one that gives no
// value within it (all zero bytes, which leave no trace) ends there.
TEST(PaletteStream, EndsAtTheBoundOfADataFile) {
  test::TempFolder folder;
  const std::filesystem::path file = folder.Path() / "P.PIC";
  std::ofstream(file).close();                                  // made empty
  std::filesystem::resize_file(file, std::uintmax_t{4} << 30);  // sparse: no room taken
  PaletteReader reader(file);
  EXPECT_EQ(reader.ReadPaletteValue(), 0);  // the item of dropped zero bytes, cut at the bound
  EXPECT_EQ(ErrorOf([&] { reader.ReadPaletteValue(); }), error::kInputPastEnd);
}

// VAL's conversion of one collected item: the value, or the error it raises.
struct ValueCase {
  std::string_view item;
  std::int32_t value;
  int error = 0;
};

const ValueCase kValueCases[] = {
    {"", 0},
    {"abc", 0},
    {"12abc", 12},
    {"-1", -1},
    {"+7", 7},
    {"-", 0},
    {"--5", 0},
    {"1\t2", 12},
    {"- 5", -5},
    {"\n\t 9", 9},
    {"&H3F", 63},
    {"&h3f", 63},
    {"&HFFFF", 65535},
    {"&H", 0},
    {"&H3G", 3},
    {"&O17", 15},
    {"&o17", 15},
    {"&17", 15},
    {"&8", 0},
    {"&", 0},
    {"&H7FFFFFFF", 2147483647},
    {"&H80000000", 0, error::kOverflow},
    {"&H00000000000000003F", 63},
    {"1E3", 1000},
    {"1e+2", 100},
    {"2.5D2", 250},
    {"4d1", 40},
    {"15E-1", 2},
    {"25e-1", 2},
    {"1E", 1},
    {"1E-400", 0},
    {"1E400", 0, error::kOverflow},
    {"0.5", 0},
    {".5", 0},
    {"1.5", 2},
    {"2.5", 2},
    {"3.5", 4},
    {"-2.5", -2},
    {"-3.5", -4},
    {"2.4999", 2},
    {"2.51", 3},
    {"1.2.3", 1},
    {"0.000000000000000000000000000000000000000000000000000009", 0},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"2147483648", 0, error::kOverflow},
    {"-2147483649", 0, error::kOverflow},
    {"2147483647.4", 2147483647},
    {"2147483647.5", 0, error::kOverflow},
    {"-2147483648.5", -2147483647 - 1},
    {"1E10", 0, error::kOverflow},
    {"99999999999999999999999999", 0, error::kOverflow},
    {"0000000000000000000000000042", 42},
    {"4144959", 4144959},
};

void PrintTo(const ValueCase& c, std::ostream* out) { *out << '"' << c.item << '"'; }

class PaletteValueConversion : public ::testing::TestWithParam<ValueCase> {};

TEST_P(PaletteValueConversion, ConvertsAsVal) {
  const ValueCase& c = GetParam();
  std::int32_t value = 0;
  EXPECT_EQ(ErrorOf([&] { value = PaletteItemValue(c.item); }), c.error);
  if (c.error == 0) {
    EXPECT_EQ(value, c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(Items, PaletteValueConversion, ::testing::ValuesIn(kValueCases));

// The loading display on a scripted machine, with palette files in a temporary folder.
class PaletteLoading : public ::testing::Test {
 protected:
  PaletteLoading() { display_.SetScreenMode(DisplayMode::GraphicsMode256); }

  std::filesystem::path Write(const char* name, std::string_view text) {
    test::WriteText(folder_ / name, text);
    return folder_ / name;
  }
  // Entry i gets red i mod 64 and green i / 64, one value per line as PRINT# wrote them.
  static std::int32_t ValueOf(int i) { return (i & 63) | ((i >> 6) << 8); }
  static std::string Values(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += " " + std::to_string(ValueOf(i)) + " \r\n";
    return text;
  }

  test::Rig rig_{test::RigStart{}};  // 1 January 1997 at noon, on a folder of its own
  Display& display_ = rig_.display;
  Platform& platform_ = rig_.platform;
  const std::filesystem::path folder_ = rig_.Folder();
  static constexpr LoadingLine kLines[] = {{12, 13, "Loading Vostek"}, {14, 7, "Special Quillvane Edition"}};
};

TEST_F(PaletteLoading, SetsEntriesAndPaintsTextsInTheLastColour) {
  // Entry i becomes blue i: 65536 * i.
  std::string text;
  for (int i = 0; i < 40; ++i) text += " " + std::to_string(65536 * i) + " \r\n";
  ShowPaletteLoading(platform_, Write("P.PIC", text), 40, kLines);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(display_.PaletteEntry(i), (Rgb6{0, 0, static_cast<std::uint8_t>(i)}));
  EXPECT_EQ(display_.RowText(12).substr(12, 14), "Loading Vostek");
  EXPECT_EQ(display_.RowText(14).substr(6, 25), "Special Quillvane Edition");
  // Every glyph cell of the texts is painted in colour 39 or 0, nothing else.
  bool sawForeground = false;
  for (int y = 88; y < 96; ++y) {
    for (int x = 96; x < 96 + 14 * 8; ++x) {
      const std::uint8_t p = display_.Pixel(x, y);
      EXPECT_TRUE(p == 0 || p == 39) << x << "," << y;
      sawForeground = sawForeground || p == 39;
    }
  }
  EXPECT_TRUE(sawForeground);
}

TEST_F(PaletteLoading, MinusOneLeavesTheEntry) {
  const Rgb6 before = display_.PaletteEntry(1);
  ShowPaletteLoading(platform_, Write("P.PIC", "0\r\n-1\r\n63\r\n"), 3, kLines);
  EXPECT_EQ(display_.PaletteEntry(1), before);
  EXPECT_EQ(display_.PaletteEntry(2), (Rgb6{63, 0, 0}));
}

TEST_F(PaletteLoading, EndAfter200ValuesRaises62WithEntries0To199Set) {
  const auto file = Write("P.PIC", Values(200));
  EXPECT_EQ(ErrorOf([&] { ShowPaletteLoading(platform_, file, 233, kLines); }), error::kInputPastEnd);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(display_.PaletteEntry(i), (Rgb6{static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>(i >> 6), 0}))
        << i;
  }
  EXPECT_EQ(display_.PaletteEntry(200), DefaultPalette()[200]);
}

TEST_F(PaletteLoading, ExtraValuesAreNotRead) {
  ShowPaletteLoading(platform_, Write("P.PIC", Values(3) + "garbage 99999999999999"), 3, kLines);
  EXPECT_EQ(display_.PaletteEntry(2).r, 2);
}

TEST_F(PaletteLoading, Failures) {
  EXPECT_EQ(ErrorOf([&] { ShowPaletteLoading(platform_, folder_ / "MISSING.PIC", 3, kLines); }), error::kFileNotFound);
  // A folder opens but cannot be read: the access error.
  std::filesystem::create_directory(folder_ / "DIR.PIC");
  EXPECT_EQ(ErrorOf([&] { ShowPaletteLoading(platform_, folder_ / "DIR.PIC", 3, kLines); }), 75);
  // 64 sets a bit outside the 6-bit red field: entry 1 is refused, entry 0 stays set.
  EXPECT_EQ(ErrorOf([&] { ShowPaletteLoading(platform_, Write("P.PIC", "5\r\n64\r\n"), 2, kLines); }),
            error::kIllegalFunctionCall);
  EXPECT_EQ(display_.PaletteEntry(0), (Rgb6{5, 0, 0}));
  EXPECT_EQ(display_.PaletteEntry(1), DefaultPalette()[1]);
}

}  // namespace
}  // namespace vostek
