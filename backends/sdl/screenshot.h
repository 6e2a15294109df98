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

// $XDG_PICTURES_DIR when it is an absolute path, else ~/Pictures; empty when
// neither that nor an absolute $HOME is set.
std::filesystem::path PicturesFolder();

// "vostek-YYYY-MM-DD-HHMMSS.png", then "vostek-YYYY-MM-DD-HHMMSS-2.png" and on for
// further pictures in the same second.
std::string ScreenshotName(const std::tm& t, int number);

// Saves `frame` (WriteFramePng: 320x200 indexed for the game screens) in
// `folder` (absolute), made if missing, under the first name of ScreenshotName's
// series that is free, made new and never through a link; gives the line to print.
std::string SaveScreenshot(const FrameView& frame, const std::filesystem::path& folder, const std::tm& local);

}  // namespace vostek
