// Where the game runs: the working folder, or the game folder filled from the
// installed data files, with the score file left alone; and the fatal errors of
// a game folder that cannot be made or filled.

#include "platform/game_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "tests/support/fatal_error_of.h"
#include "tests/support/files.h"

namespace vostek {
namespace {

namespace fs = std::filesystem;

using test::ReadText;
using test::WriteText;

void SetAge(const fs::path& file, int secondsAgo) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

// An installed data folder with the seven files (each holding its own name),
// an empty working folder and an empty data home.
struct Installation {
  test::TempFolder root;
  fs::path installed = root.Path() / "usr/share/vostek";
  fs::path working = root.Path() / "somewhere";
  fs::path dataHome = root.Path() / "home/.local/share";
  fs::path gameFolder = dataHome / "vostek";

  Installation() {
    fs::create_directories(installed);
    fs::create_directories(working);
    for (const char* name : kDataFileNames) {
      WriteText(installed / name, std::string("installed ") + name);
      SetAge(installed / name, 3600);
    }
  }
  GameSurroundings Surroundings() const { return {working, installed, dataHome.string(), "/nonexistent-home"}; }
};

TEST(GameFolder, WorkingFolderWithTheDataFilesIsUsedAsItIs) {
  Installation in;
  for (const char* name : kDataFileNames) WriteText(in.working / name, "own");
  EXPECT_EQ(ChooseGameFolder(in.Surroundings()), in.working);
  EXPECT_FALSE(fs::exists(in.dataHome));
}

TEST(GameFolder, ProgramNotInstalledRunsInTheWorkingFolder) {
  Installation in;
  GameSurroundings s = in.Surroundings();
  s.installedData.clear();
  EXPECT_EQ(ChooseGameFolder(s), in.working);
  EXPECT_FALSE(fs::exists(in.dataHome));
}

TEST(GameFolder, FilledFromTheInstalledDataScoreFileUntouched) {
  Installation in;
  // Six of the seven in the working folder do not make it a game folder.
  for (std::size_t i = 0; i + 1 < kDataFileNames.size(); ++i) WriteText(in.working / kDataFileNames[i], "own");
  fs::create_directories(in.gameFolder);
  WriteText(in.gameFolder / "vut.HIG", "scores");
  SetAge(in.gameFolder / "vut.HIG", 7200);
  const auto scoreTime = fs::last_write_time(in.gameFolder / "vut.HIG");

  EXPECT_EQ(ChooseGameFolder(in.Surroundings()), in.gameFolder);
  for (const char* name : kDataFileNames) {
    EXPECT_EQ(ReadText(in.gameFolder / name), ReadText(in.installed / name)) << name;
    EXPECT_EQ(fs::last_write_time(in.gameFolder / name), fs::last_write_time(in.installed / name)) << name;
    EXPECT_FALSE(fs::exists(in.gameFolder / (std::string(name) + ".new"))) << name;
  }
  EXPECT_EQ(ReadText(in.gameFolder / "vut.HIG"), "scores");
  EXPECT_EQ(fs::last_write_time(in.gameFolder / "vut.HIG"), scoreTime);
  EXPECT_EQ(ReadText(in.working / kDataFileNames[0]), "own");
}

TEST(GameFolder, NewFoldersAreTheUsersOwn) {
  Installation in;
  ChooseGameFolder(in.Surroundings());
  for (const fs::path& folder : {in.dataHome, in.gameFolder}) {
    struct stat s {};
    ASSERT_EQ(::stat(folder.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0700u) << folder;
  }
}

TEST(GameFolder, CopiesOnlyWhatIsMissingOrOlder) {
  struct Case {
    const char* what;
    int ageOfCopy;  // seconds; the installed files are an hour old
    bool replaced;
  };
  const Case cases[] = {{"older copy", 7200, true}, {"newer copy", 60, false}, {"same time", 3600, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Installation in;
    ChooseGameFolder(in.Surroundings());
    const fs::path copy = in.gameFolder / "VUTS2.PIC";
    WriteText(copy, "changed");
    if (std::string_view(c.what) == "same time") {
      fs::last_write_time(copy, fs::last_write_time(in.installed / "VUTS2.PIC"));
    } else {
      SetAge(copy, c.ageOfCopy);
    }
    fs::remove(in.gameFolder / "VUTTRO3.PIC");
    ChooseGameFolder(in.Surroundings());
    EXPECT_EQ(ReadText(copy), c.replaced ? "installed VUTS2.PIC" : "changed");
    EXPECT_EQ(ReadText(in.gameFolder / "VUTTRO3.PIC"), "installed VUTTRO3.PIC");
  }
}

// Installed with the prefix ~/.local, the installed data folder is the game folder.
TEST(GameFolder, InstalledIntoTheGameFolderItself) {
  Installation in;
  GameSurroundings s = in.Surroundings();
  s.xdgDataHome = in.installed.parent_path().string();
  WriteText(in.installed / "vut.HIG", "scores");
  EXPECT_EQ(ChooseGameFolder(s), in.installed);
  for (const char* name : kDataFileNames) EXPECT_EQ(ReadText(in.installed / name), std::string("installed ") + name);
  EXPECT_EQ(ReadText(in.installed / "vut.HIG"), "scores");
}

TEST(GameFolder, LinkAtADataFileNameIsReplacedNeverFollowed) {
  Installation in;
  fs::create_directories(in.gameFolder);
  const fs::path outside = in.root.Path() / "precious";
  WriteText(outside, "keep me");
  SetAge(outside, 7200);
  fs::create_symlink(outside, in.gameFolder / "VUTS20.PIC");
  ChooseGameFolder(in.Surroundings());
  EXPECT_EQ(ReadText(outside), "keep me");
  EXPECT_FALSE(fs::is_symlink(in.gameFolder / "VUTS20.PIC"));
  EXPECT_EQ(ReadText(in.gameFolder / "VUTS20.PIC"), "installed VUTS20.PIC");
}

TEST(GameFolder, PathFromTheEnvironment) {
  struct Case {
    const char* xdgDataHome;
    const char* home;
    const char* folder;  // "" when there is none: error 76
  };
  const Case cases[] = {
      {"/data", "/home/bo", "/data/vostek"},
      {"", "/home/bo", "/home/bo/.local/share/vostek"},
      {"relative/data", "/home/bo", "/home/bo/.local/share/vostek"},
      {"", "", ""},
      {"", "home/bo", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdgDataHome) + " | " + c.home);
    const GameSurroundings s{".", "/usr/share/vostek", c.xdgDataHome, c.home};
    if (*c.folder == '\0') {
      EXPECT_EQ(ErrorOf([&] { GameFolderPath(s); }), error::kPathNotFound);
    } else {
      EXPECT_EQ(GameFolderPath(s), fs::path(c.folder));
    }
  }
}

TEST(GameFolder, FailuresStopWithTheirFileError) {
  struct Case {
    const char* what;
    int number;
  };
  const Case cases[] = {
      {"installed file missing", error::kFileNotFound},
      {"installed file is a folder", error::kFileNotFound},
      {"a file in the game folder's path", error::kPathFileAccessError},
      {"the game folder is a file", error::kPathFileAccessError},
      {"a folder at a data file's name", error::kPathFileAccessError},
      {"a name too long", error::kBadFileName},
      {"no home", error::kPathNotFound},
  };
  for (const Case& c : cases) {
    const std::string_view what = c.what;
    SCOPED_TRACE(c.what);
    Installation in;
    GameSurroundings s = in.Surroundings();
    if (what == "installed file missing") {
      fs::remove(in.installed / "VUTTRO2.PIC");
    } else if (what == "installed file is a folder") {
      fs::remove(in.installed / "VUTTRO2.PIC");
      fs::create_directory(in.installed / "VUTTRO2.PIC");
    } else if (what == "a file in the game folder's path") {
      fs::create_directories(in.dataHome.parent_path());
      WriteText(in.dataHome, "not a folder");
    } else if (what == "the game folder is a file") {
      fs::create_directories(in.dataHome);
      WriteText(in.gameFolder, "not a folder");
    } else if (what == "a folder at a data file's name") {
      fs::create_directories(in.gameFolder / "VUTS2.PIC" / "inside");
    } else if (what == "a name too long") {
      s.xdgDataHome = (in.dataHome / std::string(300, 'x')).string();
    } else if (what == "no home") {
      s.xdgDataHome.clear();
      s.home.clear();
    }
    EXPECT_EQ(ErrorOf([&] { ChooseGameFolder(s); }), c.number);
    // A broken installation is found before anything is made.
    if (what.starts_with("installed")) {
      EXPECT_FALSE(fs::exists(in.dataHome));
    }
  }
}

// A folder in which nothing new may be made while it lives, also for root where
// the file system has the immutable attribute; otherwise without write permission.
class LockedFolder {
 public:
  explicit LockedFolder(const fs::path& folder) : folder_(folder) {
    ::chmod(folder.c_str(), 0555);
    Immutable(true);
  }
  ~LockedFolder() {
    Immutable(false);
    ::chmod(folder_.c_str(), 0755);
  }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;

 private:
  void Immutable(bool on) const {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }
  fs::path folder_;
};

TEST(GameFolder, FolderThatRefusesNewEntries) {
  Installation in;
  fs::create_directories(in.dataHome);
  const LockedFolder locked(in.dataHome);
  const fs::path probe = in.dataHome / "probe";
  if (::mkdir(probe.c_str(), 0700) == 0) {
    ::rmdir(probe.c_str());
    GTEST_SKIP() << "no way to refuse new entries here";
  }
  EXPECT_EQ(ErrorOf([&] { ChooseGameFolder(in.Surroundings()); }),
            75);  // "Path/File access error": the access is refused
}

// Everything under a folder, for telling whether anything was written there.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it)
    names.push_back(it->path().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Links and folders that would lead the game's writes somewhere else: the game
// folder as a link, a link on its path in a folder others may write to, a game
// folder of another user or writable by all. Each is refused with the access
// error and a line that says why, and nothing is written where they lead. A
// link of the user's own on the path, where no one else could have put it, is
// followed.
TEST(GameFolder, LinksAndForeignFoldersLeadNoWriteAway) {
  struct Case {
    const char* what;
    std::function<void(const Installation&, const fs::path& elsewhere)> make;
    const char* said;  // empty when the folder is used
  };
  const Case cases[] = {
      {"the game folder is a link",
       [](const Installation& in, const fs::path& elsewhere) {
         fs::create_directories(in.dataHome);
         fs::create_symlink(elsewhere, in.gameFolder);
       },
       "is a symbolic link"},
      {"the data home is a link in a folder others may write to",
       [](const Installation& in, const fs::path& elsewhere) {
         fs::create_directories(in.dataHome.parent_path());
         fs::create_symlink(elsewhere, in.dataHome);
         fs::permissions(in.dataHome.parent_path(), fs::perms::all);
       },
       "lies in a folder others can write to"},
      {"the game folder is writable by all",
       [](const Installation& in, const fs::path&) {
         fs::create_directories(in.gameFolder);
         fs::permissions(in.gameFolder, fs::perms::all);
       },
       "everyone may write to it"},
      {"the game folder belongs to another user",
       [](const Installation& in, const fs::path&) {
         fs::create_directories(in.gameFolder);
         if (::chown(in.gameFolder.c_str(), 65534, 65534) != 0) fs::remove(in.gameFolder);
       },
       "belongs to another user"},
      {"the data home is the user's own link",
       [](const Installation& in, const fs::path& elsewhere) {
         fs::create_directories(in.dataHome.parent_path());
         fs::create_symlink(elsewhere, in.dataHome);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Installation in;
    test::TempFolder elsewhere;
    c.make(in, elsewhere.Path());
    if (std::string(c.what).find("another user") != std::string::npos && !fs::exists(in.gameFolder)) {
      std::printf("skipped: %s (cannot give a folder away)\n", c.what);
      continue;
    }
    const auto before = Listing(elsewhere.Path());
    ::testing::internal::CaptureStderr();
    const int error = ErrorOf([&] { ChooseGameFolder(in.Surroundings()); });
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (*c.said == '\0') {
      EXPECT_EQ(error, 0) << said;
      EXPECT_TRUE(fs::exists(elsewhere.Path() / "vostek" / kDataFileNames[0]));
    } else {
      EXPECT_EQ(error, error::kPathFileAccessError);
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      EXPECT_EQ(Listing(elsewhere.Path()), before);
    }
  }
}

}  // namespace
}  // namespace vostek
