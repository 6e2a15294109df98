// The score file: loading (missing, short, odd values), saving in place, and the
// numbered errors of a file that cannot be written.

#include "results/score_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "tests/results/stage_fixture.h"
#include "tests/support/write_protection.h"

namespace vostek {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

constexpr std::size_t kFileBytes = 1720;

std::vector<std::uint8_t> ValueBytes(const std::vector<float>& values) {
  std::vector<std::uint8_t> bytes;
  for (float v : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
  }
  return bytes;
}

std::string Line(std::string_view text) {
  std::string line(text);
  line.resize(kLineLength, ' ');
  return line;
}

const std::string kEmptyLine(kLineLength, '\0');

class ScoreFileTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::filesystem::path file = folder.Path() / kScoreFileName;
  HighScoreTable table{};

  int ErrorOf(void (*operation)(const std::filesystem::path&, HighScoreTable&)) {
    try {
      operation(file, table);
    } catch (const FatalError& e) {
      return e.number;
    }
    return 0;
  }
  int SaveError() {
    try {
      SaveScoreTable(file, table);
    } catch (const FatalError& e) {
      return e.number;
    }
    return 0;
  }
};

TEST_F(ScoreFileTest, MissingFileIsCreatedEmptyAndGivesTenEmptyLines) {
  LoadScoreTable(file, table);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  for (int line = 1; line <= 10; ++line) {
    EXPECT_EQ(table[line], kEmptyLine) << "line " << line;
    EXPECT_EQ(LineScore(table[line]), 0);
  }
  EXPECT_TRUE(table[0].empty());
  EXPECT_TRUE(table[11].empty());
}

TEST_F(ScoreFileTest, SavedTableLoadsBackExactlyWithEveryCharacterCode) {
  HighScoreTable saved{};
  for (int line = 1; line <= 10; ++line) {
    saved[line].resize(kLineLength);
    for (int column = 0; column < kLineLength; ++column)
      saved[line][column] = static_cast<char>((43 * (line - 1) + column) % 256);
  }
  saved[2] = Line("\x86se");  // a name with the letter a-ring
  saved[7] = kEmptyLine;
  saved[11] = Line("pushed out");  // never saved
  SaveScoreTable(file, saved);

  const std::vector<std::uint8_t> bytes = ReadBytes(file);
  ASSERT_EQ(bytes.size(), kFileBytes);
  for (std::size_t i = 0; i < 430; ++i) {
    const auto code = static_cast<std::uint8_t>(saved[1 + i / 43][i % 43]);
    float value;
    std::uint32_t bits = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                         static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
    std::memcpy(&value, &bits, 4);
    ASSERT_EQ(value, static_cast<float>(code)) << "value " << i;
  }

  LoadScoreTable(file, table);
  for (int line = 1; line <= 10; ++line) EXPECT_EQ(table[line], saved[line]) << "line " << line;
  EXPECT_TRUE(table[11].empty());
}

TEST_F(ScoreFileTest, ValuesAreLittleEndianSingles) {
  table.fill(kEmptyLine);
  table[1][0] = 'A';
  table[1][1] = ' ';
  SaveScoreTable(file, table);
  const std::vector<std::uint8_t> bytes = ReadBytes(file);
  ASSERT_EQ(bytes.size(), kFileBytes);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12),
            (std::vector<std::uint8_t>{0x00, 0x00, 0x82, 0x42, 0x00, 0x00, 0x00, 0x42, 0, 0, 0, 0}));
}

TEST_F(ScoreFileTest, ShortFileReadsAsCodeZeroWhereItEnds) {
  std::vector<std::uint8_t> bytes = ValueBytes(std::vector<float>(250, 65.0f));  // 1000 bytes
  WriteBytes(file, bytes);
  LoadScoreTable(file, table);
  for (int line = 1; line <= 5; ++line) EXPECT_EQ(table[line], std::string(43, 'A'));
  EXPECT_EQ(table[6], std::string(35, 'A') + std::string(8, '\0'));
  for (int line = 7; line <= 10; ++line) EXPECT_EQ(table[line], kEmptyLine);
  EXPECT_EQ(std::filesystem::file_size(file), 1000u);  // loading writes nothing
}

TEST_F(ScoreFileTest, ValueHeldOnlyInPartIsCompletedWithZeroBytes) {
  std::vector<std::uint8_t> bytes = ValueBytes({66.0f, 65.0f});
  bytes.pop_back();  // 65.0 loses its top byte 0x42: 00 00 82 00 is a tiny number
  WriteBytes(file, bytes);
  LoadScoreTable(file, table);
  EXPECT_EQ(table[1][0], 'B');
  EXPECT_EQ(table[1][1], '\0');
}

TEST_F(ScoreFileTest, StoredValuesRoundHalfToEvenAndOddOnesReadAsZero) {
  struct Case {
    float value;
    int code;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {65.4f, 65},
      {64.5f, 64},
      {65.5f, 66},
      {0.5f, 0},
      {1.5f, 2},
      {254.5f, 254},
      {255.4f, 255},
      {255.0f, 255},
      {134.0f, 134},
      {-0.4f, 0},
      // Not codes 0 to 255: read as code 0.
      {255.5f, 0},
      {256.0f, 0},
      {-1.0f, 0},
      {-0.6f, 0},
      {1e30f, 0},
      {-1e30f, 0},
      {inf, 0},
      {-inf, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::denorm_min(), 0},
  };
  std::vector<float> values;
  for (const Case& c : cases) values.push_back(c.value);
  WriteBytes(file, ValueBytes(values));
  LoadScoreTable(file, table);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(static_cast<std::uint8_t>(table[1][i]), cases[i].code) << "value " << cases[i].value;
}

TEST_F(ScoreFileTest, SaveKeepsTheTailOfALongerFile) {
  std::vector<std::uint8_t> bytes(2000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  WriteBytes(file, bytes);
  LoadScoreTable(file, table);
  table[3] = Line("Bo");
  SaveScoreTable(file, table);
  const std::vector<std::uint8_t> after = ReadBytes(file);
  ASSERT_EQ(after.size(), 2000u);
  EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + kFileBytes, after.end()),
            std::vector<std::uint8_t>(bytes.begin() + kFileBytes, bytes.end()));
  HighScoreTable reloaded{};
  LoadScoreTable(file, reloaded);
  EXPECT_EQ(reloaded[3], Line("Bo"));
}

TEST_F(ScoreFileTest, SaveGrowsAShortFileToTheWholeTable) {
  WriteBytes(file, ValueBytes(std::vector<float>(250, 65.0f)));
  LoadScoreTable(file, table);
  SaveScoreTable(file, table);
  EXPECT_EQ(std::filesystem::file_size(file), kFileBytes);
}

TEST_F(ScoreFileTest, ReadOnlyFileLoadsAndThenTheSaveIsRefused) {
  HighScoreTable saved{};
  saved.fill(kEmptyLine);
  saved[1] = Line("Bo");
  SaveScoreTable(file, saved);
  const std::vector<std::uint8_t> before = ReadBytes(file);

  test::WriteProtection protection(file);
  if (!protection.Works()) GTEST_SKIP() << "no way to refuse writing here";
  LoadScoreTable(file, table);
  EXPECT_EQ(table[1], Line("Bo"));
  table[1] = Line("Anne");
  EXPECT_EQ(SaveError(), 75);  // "Path/File access error"
  EXPECT_EQ(ReadBytes(file), before);
}

// The names in a folder, to see that no half-written file is left behind.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The save replaces the file whole; what stood around the table stays as it was.
TEST_F(ScoreFileTest, SaveKeepsTheFilesModeLinkAndTail) {
  struct Case {
    const char* name;
    const char* link;  // vut.HIG is a symbolic link to this, or a plain file when empty
    std::filesystem::perms mode;
    std::size_t size;
  };
  using std::filesystem::perms;
  const Case cases[] = {
      {"plain file, mode 640", "", perms::owner_read | perms::owner_write | perms::group_read, 1720},
      {"plain file, mode 600, a tail", "", perms::owner_read | perms::owner_write, 3000},
      {"relative link into a folder", "scores/real.HIG", perms::owner_all | perms::group_read, 1720},
      {"absolute link", "ABSOLUTE", perms::owner_read | perms::owner_write | perms::others_read, 2100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder here;
    const std::filesystem::path name = here.Path() / kScoreFileName;
    std::filesystem::path real = name;
    if (*c.link != '\0') {
      const std::string link = c.link;
      real = link == "ABSOLUTE" ? here.Path() / "elsewhere" / "real.HIG" : here.Path() / link;
      std::filesystem::create_directories(real.parent_path());
      std::filesystem::create_symlink(link == "ABSOLUTE" ? real : std::filesystem::path(link), name);
    }
    std::vector<std::uint8_t> old(c.size);
    for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<std::uint8_t>(i * 13 + 1);
    WriteBytes(real, old);
    std::filesystem::permissions(real, c.mode);

    HighScoreTable t{};
    t.fill(kEmptyLine);
    t[2] = Line("Anne");
    SaveScoreTable(name, t);

    EXPECT_EQ(std::filesystem::is_symlink(name), *c.link != '\0');
    const std::vector<std::uint8_t> after = ReadBytes(real);
    ASSERT_EQ(after.size(), c.size);
    EXPECT_TRUE(std::equal(old.begin() + kFileBytes, old.end(), after.begin() + kFileBytes));
    EXPECT_EQ(std::filesystem::status(real).permissions(), c.mode);
    HighScoreTable reloaded{};
    LoadScoreTable(name, reloaded);
    EXPECT_EQ(reloaded[2], Line("Anne"));
    EXPECT_EQ(Names(real.parent_path()), std::vector<std::string>{real.filename()});
  }
}

// A folder where no file may be made, holding a score file that may be written:
// the table is saved in place, as it always was.
TEST_F(ScoreFileTest, FolderThatTakesNoNewFileIsSavedInPlace) {
  WriteBytes(file, std::vector<std::uint8_t>(2000, 7));
  test::WriteProtection protection(folder.Path());
  if (!protection.Works()) GTEST_SKIP() << "no way to refuse new files here";
  table.fill(kEmptyLine);
  table[1] = Line("Bo");
  SaveScoreTable(file, table);
  HighScoreTable reloaded{};
  LoadScoreTable(file, reloaded);
  EXPECT_EQ(reloaded[1], Line("Bo"));
  EXPECT_EQ(std::filesystem::file_size(file), 2000u);
}

// No score file and a folder where none may be made: the access error.
TEST_F(ScoreFileTest, FolderThatTakesNoNewFileRefusesAMissingScoreFile) {
  test::WriteProtection protection(folder.Path());
  if (!protection.Works()) GTEST_SKIP() << "no way to refuse new files here";
  EXPECT_EQ(ErrorOf(LoadScoreTable), 75);  // "Path/File access error"
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A small file system of its own, mounted for the test (root only).
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::filesystem::path& at, const char* size) : at_(at) {
    std::filesystem::create_directories(at);
    const std::string options = std::string("size=") + size;
    mounted_ = ::mount("vostek-test", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

// A disk that fills up while the new table is written: the old file stays byte
// for byte, and nothing else is left in its folder.
TEST_F(ScoreFileTest, DiskThatFillsDuringTheSaveLeavesTheOldFile) {
  struct Case {
    const char* name;
    std::size_t oldSize;     // a longer old file makes the new one fill a second page
    std::size_t spareBytes;  // room left for the new file
  };
  const Case cases[] = {{"no room at all", 1720, 0}, {"room for the table, not the tail", 6000, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder here;
    SmallFileSystem disk(here.Path() / "disk", "64k");
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    const std::filesystem::path name = here.Path() / "disk" / kScoreFileName;
    std::vector<std::uint8_t> old(c.oldSize);
    for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<std::uint8_t>(i * 5 + 2);
    WriteBytes(name, old);
    // Fill what is left, then give back the room the case leaves.
    {
      const int fd = ::open((here.Path() / "disk" / "filler").c_str(), O_CREAT | O_WRONLY, 0644);
      ASSERT_GE(fd, 0);
      const std::vector<std::uint8_t> page(4096, 0xAA);
      while (::write(fd, page.data(), page.size()) > 0) {
      }
      if (c.spareBytes > 0) {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        ASSERT_EQ(::ftruncate(fd, size - static_cast<off_t>(c.spareBytes)), 0);
      }
      ::close(fd);
    }
    HighScoreTable t{};
    t.fill(kEmptyLine);
    t[1] = Line("Bo");
    try {
      SaveScoreTable(name, t);
      ADD_FAILURE() << "the save did not fail";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.number, 61);  // "Disk full"
    }
    EXPECT_EQ(ReadBytes(name), old);
    EXPECT_EQ(Names(name.parent_path()), (std::vector<std::string>{"filler", kScoreFileName}));
  }
}

TEST_F(ScoreFileTest, FullDiskStopsTheSaveWithDiskFull) {
  std::error_code ec;
  std::filesystem::create_symlink("/dev/full", file, ec);
  if (ec || !std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  LoadScoreTable(file, table);  // /dev/full reads as zero bytes
  for (int line = 1; line <= 10; ++line) EXPECT_EQ(table[line], kEmptyLine);
  EXPECT_EQ(SaveError(), error::kDiskFull);
}

TEST_F(ScoreFileTest, FilesThatCannotBeOpenedStopWithTheirError) {
  std::filesystem::create_directory(file);  // a folder named vut.HIG
  EXPECT_EQ(ErrorOf(LoadScoreTable), error::kPathFileAccessError);
  EXPECT_EQ(SaveError(), error::kPathFileAccessError);

  file = folder.Path() / "missing" / kScoreFileName;
  EXPECT_EQ(ErrorOf(LoadScoreTable), error::kPathNotFound);
  EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}

// A score file name that is a link leading nowhere: neither loading nor saving
// creates the file it names; both stop with the access error.
TEST_F(ScoreFileTest, DanglingLinkIsNeverFollowed) {
  TempFolder elsewhere;
  const std::filesystem::path target = elsewhere.Path() / "planted.HIG";
  std::filesystem::create_symlink(target, file);
  EXPECT_EQ(ErrorOf(LoadScoreTable), error::kPathFileAccessError);
  EXPECT_EQ(SaveError(), error::kPathFileAccessError);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
}

// A save removes what saves stopped before their rename left beside the file:
// only the exact hidden pattern, only plain files, only those older than this
// process. Other files, a newer one (a save running meanwhile) and a link stay.
TEST_F(ScoreFileTest, SaveRemovesStaleHiddenCopies) {
  const auto make = [&](const std::string& name, bool old) {
    WriteBytes(folder.Path() / name, {1, 2, 3});
    if (old) {
      std::filesystem::last_write_time(folder.Path() / name,
                                       std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    }
  };
  make(".vut.HIG-Ab12Cd", true);
  make(".vut.HIG-zzzzzz", true);
  make(".vut.HIG-Ab12C", true);    // five letters: not the pattern
  make(".vut.HIG-Ab1-Cd", true);   // not letters and digits
  make(".other-Ab12Cd", true);     // another file's
  make(".vut.HIG-Newer1", false);  // changed after this process started
  std::filesystem::create_symlink(folder.Path() / ".other-Ab12Cd", folder.Path() / ".vut.HIG-Link12");
  std::filesystem::create_directory(folder.Path() / ".vut.HIG-Fold12");
  LoadScoreTable(file, table);
  table[1] = Line("Bo");
  SaveScoreTable(file, table);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".other-Ab12Cd", ".vut.HIG-Ab1-Cd", ".vut.HIG-Ab12C", ".vut.HIG-Fold12",
                                            ".vut.HIG-Link12", ".vut.HIG-Newer1", kScoreFileName}));
}

TEST(LineScore, ReadsTheLastFiveCharacters) {
  struct Case {
    std::string_view name;
    std::string line;
    int score;
  };
  const Case cases[] = {
      {"eight blanks and 7", Line("Bo").substr(0, 34) + "        7", 7},
      {"four blanks and -1234", Line("Bo").substr(0, 34) + "    -1234", -1234},
      {"empty line", kEmptyLine, 0},
      {"no text", "", 0},
      {"shorter than five", "42", 42},
      {"digits up to a letter", Line("x").substr(0, 38) + "  12x", 12},
      {"a lone minus", Line("x").substr(0, 38) + "    -", 0},
      {"letter first", Line("x").substr(0, 38) + "abc12", 0},
      {"blanks only lead", Line("x").substr(0, 38) + "1 2 3", 1},
      {"only the last five count", Line("x").substr(0, 36) + "12  345", 345},
      {"five digits above 16 bits", Line("x").substr(0, 38) + "99999", 32767},
      {"largest score", Line("x").substr(0, 38) + "32767", 32767},
      {"minus zero", Line("x").substr(0, 38) + "   -0", 0},
      {"score below -9999 loses its sign", Line("x").substr(0, 37) + "-12345", 12345},
  };
  for (const Case& c : cases) EXPECT_EQ(LineScore(c.line), c.score) << c.name;
}

}  // namespace
}  // namespace vostek
