// Screenshots: the picture on view written as a PNG under a fresh name in the pictures folder.
#include "backends/sdl/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "backends/pixels/png_writer.h"

namespace vostek {

namespace fs = std::filesystem;

fs::path PicturesFolder() {
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  if (pictures != nullptr && *pictures != '\0') return pictures;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return fs::path(home) / "Pictures";
  return {};
}

std::string ScreenshotName(const std::tm& t, int number) {
  char name[64];
  std::snprintf(name, sizeof name, "vostek-%04d-%02d-%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::string result = name;
  if (number > 1) result += "-" + std::to_string(number);
  return result + ".png";
}

std::string SaveScreenshot(const FrameView& frame, const fs::path& folder, const std::tm& local) {
  if (folder.empty()) return "Screenshot not saved: no pictures folder (set XDG_PICTURES_DIR or HOME)\n";
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::path file;
  for (int n = 1; n < 1000; ++n) {
    file = folder / ScreenshotName(local, n);
    if (!fs::exists(file, ec)) break;
  }
  if (!WriteFramePng(frame, file)) {
    fs::remove(file, ec);  // a part written before the failure
    return "Screenshot not saved: " + folder.string() + " cannot be written\n";
  }
  return "Screenshot saved: " + file.string() + "\n";
}

}  // namespace vostek
