// Saving the score file where the file system says no: a read-only file, the
// file's mode and link kept, a folder that takes no new file, a disk that fills
// up, files that cannot be opened, each with its numbered error; a link that
// leads nowhere, and the hidden files of stopped saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "results/score_table.h"
#include "tests/results/score_file_fixture.h"
#include "tests/support/write_protection.h"

namespace vostek {
namespace {

using test::kEmptyLine;
using test::kFileBytes;
using test::Line;
using test::ReadBytes;
using test::ScoreFileTest;
using test::TempFolder;
using test::WriteBytes;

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

}  // namespace
}  // namespace vostek
