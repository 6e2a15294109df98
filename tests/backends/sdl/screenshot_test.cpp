// The screenshot key's file: where it goes, its name, the picture in it, and a
// folder that cannot be written.

#include "backends/sdl/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/frames.h"
#include "tests/support/write_protection.h"

namespace vostek {
namespace {

// Calls PicturesFolder and SaveScreenshot against the real file system and compares what they
// return exactly, so the wording of each message is checked along with the files. Moment and
// GameScreen supply a fixed time and a fixed picture, which makes every file name predictable. The
// first test works through environment variables; the others pass SaveScreenshot its folder as an
// argument and work in temporary folders of their own.
TEST(PicturesFolder, IsXdgPicturesDirElsePicturesInHome) {
  struct Case {
    const char* pictures;  // nullptr: unset
    const char* home;
    const char* folder;
  };
  const Case cases[] = {
      {"/srv/shots", "/home/bo", "/srv/shots"},
      {"", "/home/bo", "/home/bo/Pictures"},
      {nullptr, "/home/bo", "/home/bo/Pictures"},
      {nullptr, nullptr, ""},
      // A relative folder is ignored: it would depend on where the game started.
      {"shots", "/home/bo", "/home/bo/Pictures"},
      {"shots", "relative-home", ""},
  };
  for (const Case& c : cases) {
    // The last argument 1 overwrites the value left by the row before. Unset and empty are
    // separate cases, so a null needs unsetenv rather than an empty string.
    c.pictures ? ::setenv("XDG_PICTURES_DIR", c.pictures, 1) : ::unsetenv("XDG_PICTURES_DIR");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(PicturesFolder(), std::filesystem::path(c.folder)) << (c.pictures ? c.pictures : "(unset)");
  }
}

// tm_year counts from 1900 and tm_mon from 0, so month 11 is December. The one-digit hour, minute
// and second show the zero padding: 9:05:07 becomes 090507.
std::tm Moment() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 23;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  return t;
}

struct GameScreen {
  GameScreen() {
    // i % 320 is the column, so each row holds sixteen bars 20 pixels wide: column 45 gets index
    // 2, column 319 gets 15.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i % 320) / 20);
    for (int i = 0; i < 16; ++i) palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 4), 0, 63};
    view = test::GraphicsFrame(pixels.data(), palette.data());
  }
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(320 * 200);
  std::array<Rgb6, 256> palette{};
  FrameView view;
};

TEST(Screenshot, SavesTimeStampedIndexedPicturesAndSaysWhere) {
  test::TempFolder temp;
  const auto folder = temp.Path() / "new" / "Pictures";  // made when missing
  const GameScreen screen;
  EXPECT_EQ(SaveScreenshot(screen.view, folder, Moment()),
            "Screenshot saved: " + (folder / "vostek-2026-12-23-090507.png").string() + "\n");
  // The same moment again gives the same name, so the second picture gets -2 instead of replacing
  // the first.
  EXPECT_EQ(SaveScreenshot(screen.view, folder, Moment()),
            "Screenshot saved: " + (folder / "vostek-2026-12-23-090507-2.png").string() + "\n");

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // This reads only the PNG header, which is enough for the size and format. No pixels are
  // fetched, so png_image_free must release the reader.
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (folder / "vostek-2026-12-23-090507.png").c_str()));
  EXPECT_EQ(image.width, 320u);
  EXPECT_EQ(image.height, 200u);
  EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u) << "indexed, with the game's palette";
  png_image_free(&image);
}

// A link planted at the next free name (one that dangles, one to a file
// elsewhere) is never followed: the picture takes the name after it, and the
// link's target stays as it was.
TEST(Screenshot, ALinkAtTheNextNameIsPassedBy) {
  test::TempFolder temp, elsewhere;
  const GameScreen screen;
  const auto& folder = temp.Path();
  std::filesystem::create_symlink(elsewhere.Path() / "dangling.png", folder / "vostek-2026-12-23-090507.png");
  std::ofstream(elsewhere.Path() / "victim") << "keep";
  std::filesystem::create_symlink(elsewhere.Path() / "victim", folder / "vostek-2026-12-23-090507-2.png");
  EXPECT_EQ(SaveScreenshot(screen.view, folder, Moment()),
            "Screenshot saved: " + (folder / "vostek-2026-12-23-090507-3.png").string() + "\n");
  // exists follows links, so it cannot tell a dangling link from a free name; here it is asked
  // about the target, which a write through the link would have created.
  EXPECT_FALSE(std::filesystem::exists(elsewhere.Path() / "dangling.png"));
  std::ifstream victim(elsewhere.Path() / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
  EXPECT_EQ(SaveScreenshot(screen.view, "relative/shots", Moment()),
            "Screenshot not saved: no pictures folder (set XDG_PICTURES_DIR or HOME)\n");
}

TEST(Screenshot, AFolderThatCannotBeWrittenCostsOnlyThePicture) {
  test::TempFolder temp;
  const GameScreen screen;
  // The path exists but is a regular file, so no folder can be made there.
  const auto notAFolder = temp.Path() / "file";
  test::WriteText(notAFolder, "x");
  EXPECT_EQ(SaveScreenshot(screen.view, notAFolder, Moment()),
            "Screenshot not saved: " + notAFolder.string() + " cannot be written\n");
  EXPECT_EQ(SaveScreenshot(screen.view, {}, Moment()),
            "Screenshot not saved: no pictures folder (set XDG_PICTURES_DIR or HOME)\n");

  const auto locked = temp.Path() / "locked";
  std::filesystem::create_directory(locked);
  // Declared after temp, so it is destroyed before temp is.
  const test::WriteProtection protection(locked);
  // Some accounts, such as root, can write in spite of permissions; the probe finds that out and
  // skips the rest.
  if (std::ofstream(locked / "probe")) GTEST_SKIP() << "a folder cannot be protected from writing here";
  EXPECT_EQ(SaveScreenshot(screen.view, locked, Moment()),
            "Screenshot not saved: " + locked.string() + " cannot be written\n");
  // A failed save must not leave an empty or partial file behind.
  EXPECT_TRUE(std::filesystem::is_empty(locked));
}

}  // namespace
}  // namespace vostek
