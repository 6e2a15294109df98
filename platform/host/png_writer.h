#pragma once
// Writes what a frame shows as a PNG picture (uncompressed deflate, no zlib
// needed): the scripted backend's screenshots.

#include <filesystem>

#include "platform/frame.h"

namespace vostek {

// The frame at its native size (320x200, 640x480, or 8x16 cells for text).
bool WriteFramePng(const FrameView& frame, const std::filesystem::path& file);

}  // namespace vostek
