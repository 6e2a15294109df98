#pragma once
// Writes what a frame shows as a compressed PNG picture (libpng): the graphics
// modes as 8-bit indexed pictures with the frame's palette, the text screen as
// RGB. The test screenshots and the screenshot key use it.

#include <cstdio>
#include <filesystem>

#include "platform/host/frame.h"

namespace vostek {

// The frame at its native size (320x200, 640x480, or 8x16 cells for text). A
// 320x200 picture carries the pixel shape of a 4:3 monitor (5:6) for viewers
// that honour it. False when the file cannot be written.
bool WriteFramePng(const FrameView& frame, const std::filesystem::path& file);
// The same into a stream already open; false when it cannot be written.
bool WriteFramePng(const FrameView& frame, std::FILE* out);

}  // namespace vostek
