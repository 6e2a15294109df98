// The settings file: where it lies; written whole and read back; and what is
// found in its place instead (nothing, a damaged file, a folder, a pipe, a link,
// folders others may change): each time the defaults and at most one line, the
// file written anew where that is safe, a folder never touched.
#include "program/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/scratch_folder.h"

namespace vostek {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// LoadSettings with what it says kept.
struct Loaded {
  HostSettings settings;
  std::string said;
};
Loaded Load(const fs::path& file) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* complaints = open_memstream(&buffer, &size);
  Loaded l{LoadSettings(file, complaints), ""};
  std::fclose(complaints);
  l.said.assign(buffer, size);
  std::free(buffer);
  return l;
}
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

constexpr const char* kDefaults = "sound on\nground-targets-shot 0\n";

TEST(SettingsFile, ItsPlace) {
  struct Case {
    SettingsPlace place;
    const char* path;
  };
  const Case cases[] = {
      {{"/cfg", "/home/a"}, "/cfg/vostek/settings"},
      {{"", "/home/a"}, "/home/a/.config/vostek/settings"},
      {{"relative/cfg", "/home/a"}, "/home/a/.config/vostek/settings"},  // a relative one is ignored
      {{"", ""}, ""},
      {{"", "relative"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsFilePath(c.place), fs::path(c.path)) << c.path;
}

TEST(SettingsFile, WrittenWholeAndReadBack) {
  const ScratchFolder scratch;
  const fs::path file = scratch.Path() / "config/vostek/settings";
  const Loaded none = Load(file);
  EXPECT_EQ(none.settings, HostSettings{});
  EXPECT_EQ(none.said, "") << "no file yet is nothing to say";
  EXPECT_FALSE(fs::exists(file.parent_path())) << "reading makes nothing";

  std::string why;
  ASSERT_TRUE(SaveSettings(file, {false, 2}, why)) << why;
  EXPECT_EQ(Slurp(file), "sound off\nground-targets-shot 2\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "a folder of the user's own";
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(fs::exists(file.string() + ".new"));
  const Loaded back = Load(file);
  EXPECT_EQ(back.settings, (HostSettings{false, 2}));
  EXPECT_EQ(back.said, "");
}

TEST(SettingsFile, ADamagedFileIsWrittenAnew) {
  const char* damaged[] = {"sound loud\n", "sound on", "garbage", "sound on\nground-targets-shot -1\n",
                           "\xff\xfe\x00\x01"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    const ScratchFolder scratch;
    const fs::path file = scratch.Path() / "vostek/settings";
    Write(file, text);
    const Loaded l = Load(file);
    EXPECT_EQ(l.settings, HostSettings{});
    EXPECT_EQ(Lines(l.said), 1) << l.said;
    EXPECT_NE(l.said.find(file.string() + " is damaged: it is written anew"), std::string::npos) << l.said;
    EXPECT_EQ(Slurp(file), kDefaults);
    EXPECT_EQ(Load(file).said, "") << "mended once";
  }
  const ScratchFolder scratch;
  const fs::path file = scratch.Path() / "vostek/settings";
  Write(file, std::string(5000, 'x') + "\n");
  EXPECT_EQ(Lines(Load(file).said), 1) << "an endless file is read only so far";
}

TEST(SettingsFile, AFolderInItsPlaceIsLeftAlone) {
  const ScratchFolder scratch;
  const fs::path file = scratch.Path() / "vostek/settings";
  Write(file / "inside", "kept");
  const Loaded l = Load(file);
  EXPECT_EQ(l.settings, HostSettings{});
  EXPECT_EQ(Lines(l.said), 1) << l.said;
  EXPECT_NE(l.said.find("is a folder: it is left alone"), std::string::npos) << l.said;
  EXPECT_EQ(Slurp(file / "inside"), "kept");
  std::string why;
  EXPECT_FALSE(SaveSettings(file, {false, 0}, why));
  EXPECT_EQ(why, "a folder is in its place");
  EXPECT_EQ(Slurp(file / "inside"), "kept");
  EXPECT_FALSE(fs::exists(file.string() + ".new")) << "nothing left beside it";
}

TEST(SettingsFile, APipeOrALinkInItsPlaceIsReplacedNeverFollowed) {
  const ScratchFolder scratch;
  const fs::path folder = scratch.Path() / "vostek", file = folder / "settings";
  fs::create_directories(folder);
  // A pipe nobody writes to: reading it would wait for ever.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  Loaded l = Load(file);
  EXPECT_EQ(Lines(l.said), 1) << l.said;
  EXPECT_EQ(Slurp(file), kDefaults);
  // A link to somebody's file: neither read nor written through.
  const fs::path target = scratch.Path() / "elsewhere";
  Write(target, "sound off\n");
  fs::remove(file);
  fs::create_symlink(target, file);
  l = Load(file);
  EXPECT_EQ(l.settings, HostSettings{}) << "read through the link";
  EXPECT_EQ(Lines(l.said), 1) << l.said;
  EXPECT_EQ(Slurp(target), "sound off\n");
  EXPECT_FALSE(fs::is_symlink(file));
  std::string why;
  fs::remove(file);
  fs::create_symlink(target, file);
  ASSERT_TRUE(SaveSettings(file, {true, 1}, why)) << why;
  EXPECT_EQ(Slurp(target), "sound off\n") << "written through the link";
  EXPECT_EQ(Slurp(file), "sound on\nground-targets-shot 1\n");
}

TEST(SettingsFile, NeverIntoWhatOthersMayChange) {
  const ScratchFolder scratch;
  // A folder anyone may change entries in (no sticky bit), holding a link to
  // the user's own settings folder: the link could be anyone's.
  const fs::path open = scratch.Path() / "open", real = scratch.Path() / "real/vostek";
  fs::create_directories(open);
  fs::create_directories(real);
  Write(real / "settings", "sound off\n");
  ::chmod(open.c_str(), 0777);
  fs::create_symlink(real, open / "vostek");
  const Loaded l = Load(open / "vostek/settings");
  EXPECT_EQ(l.settings, HostSettings{});
  EXPECT_EQ(Lines(l.said), 1) << l.said;
  EXPECT_NE(l.said.find("a symbolic link on its path lies in a folder others can write to"), std::string::npos);
  std::string why;
  EXPECT_FALSE(SaveSettings(open / "vostek/settings", {true, 0}, why));
  EXPECT_EQ(Slurp(real / "settings"), "sound off\n");

  // The same link in the user's own folder is followed.
  const fs::path own = scratch.Path() / "own";
  fs::create_directories(own);
  fs::create_symlink(real, own / "vostek");
  EXPECT_EQ(Load(own / "vostek/settings").settings, (HostSettings{false, 0}));

  // A settings folder everyone may write to is not used.
  const fs::path shared = scratch.Path() / "shared/vostek";
  Write(shared / "settings", "sound off\n");
  ::chmod(shared.c_str(), 0777);
  const Loaded s = Load(shared / "settings");
  EXPECT_EQ(s.settings, HostSettings{});
  EXPECT_NE(s.said.find("everyone may write to its folder"), std::string::npos) << s.said;
  EXPECT_EQ(Slurp(shared / "settings"), "sound off\n");
}

TEST(SettingsFile, KeptWholeOnEveryChange) {
  const ScratchFolder scratch;
  const fs::path file = scratch.Path() / "config/vostek/settings";
  KeptSettings kept(file);
  kept.Current().sound = false;
  kept.Keep();
  EXPECT_EQ(Slurp(file), "sound off\nground-targets-shot 0\n");
  kept.Current().groundTargetsShot = 2;
  kept.Keep();
  EXPECT_EQ(Slurp(file), "sound off\nground-targets-shot 2\n");
  EXPECT_EQ(KeptSettings(file).Current(), (HostSettings{false, 2}));
}

TEST(SettingsFile, AChangeStandsForTheRunWhenItCannotBeKept) {
  const ScratchFolder scratch;
  Write(scratch.Path() / "file", "");
  // A part of the path is a file: the change stands for this run, and a line says why.
  KeptSettings kept(scratch.Path() / "file/vostek/settings");
  EXPECT_EQ(kept.Current(), HostSettings{});
  kept.Current().sound = false;
  kept.Keep();
  EXPECT_EQ(kept.Current(), (HostSettings{false, 0}));
}

}  // namespace
}  // namespace vostek
