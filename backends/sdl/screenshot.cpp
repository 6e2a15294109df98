// Screenshots: the picture on view written as a PNG under a fresh name in the pictures folder.
#include "backends/sdl/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "backends/pixels/png_writer.h"
#include "platform/unique_fd.h"

namespace vostek {

namespace fs = std::filesystem;

fs::path PicturesFolder() {
  // Only an absolute $XDG_PICTURES_DIR counts, as the desktop's rules for such
  // folders say: a relative one would depend on where the game was started.
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  if (pictures != nullptr && *pictures == '/') return pictures;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return fs::path(home) / "Pictures";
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
  if (folder.empty() || !folder.is_absolute())
    return "Screenshot not saved: no pictures folder (set XDG_PICTURES_DIR or HOME)\n";
  std::string notWritten = "Screenshot not saved: " + folder.string() + " cannot be written\n";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) return notWritten;
  // Each name is made new (O_EXCL) and never through a link: a file or a link
  // already there, even one put there a moment ago, moves on to the next name.
  std::string name;
  int fd = -1;
  for (int n = 1; n < 1000 && fd < 0; ++n) {
    name = ScreenshotName(local, n);
    fd = ::openat(dir.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return notWritten;
  }
  if (fd < 0) return notWritten;
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr) ::close(fd);
  const bool written = out != nullptr && WriteFramePng(frame, out);
  if (out == nullptr || std::fclose(out) != 0 || !written) {
    ::unlinkat(dir.Get(), name.c_str(), 0);  // a part written before the failure
    return notWritten;
  }
  return "Screenshot saved: " + (folder / name).string() + "\n";
}

}  // namespace vostek
