#pragma once
// The screenshot key's work: the picture on view saved as a PNG into the
// pictures folder under a time-stamped name, and a line saying where (or why
// not) for standard output. A folder that cannot be written costs the picture,
// never the game.

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/host/frame.h"

namespace vostek {

// $XDG_PICTURES_DIR when set and not empty, else ~/Pictures; empty when neither
// that nor $HOME is set.
std::filesystem::path PicturesFolder();

// "vostek-YYYY-MM-DD-HHMMSS.png", then "vostek-YYYY-MM-DD-HHMMSS-2.png" and on for
// further pictures in the same second.
std::string ScreenshotName(const std::tm& t, int number);

// Saves `frame` (WriteFramePng: 320x200 indexed for the game screens) in
// `folder`, made if missing; gives the line to print.
std::string SaveScreenshot(const FrameView& frame, const std::filesystem::path& folder, const std::tm& local);

}  // namespace vostek
