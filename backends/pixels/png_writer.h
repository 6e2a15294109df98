#pragma once
// Writes what a frame shows as a compressed PNG picture (libpng): the graphics
// modes as 8-bit indexed pictures with the frame's palette, the text screen as
// RGB. The test screenshots, the screenshot key and the hall's run pictures use it.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/host/frame.h"

namespace vostek {

// The frame at its native size (320x200, 640x480, or 8x16 cells for text). A
// 320x200 picture carries the pixel shape of a 4:3 monitor (5:6) for viewers
// that honour it. False when the file cannot be written.
bool WriteFramePng(const FrameView& frame, const std::filesystem::path& file);
// The same into a stream already open; false when it cannot be written.
bool WriteFramePng(const FrameView& frame, std::FILE* out);
// Indexed pixels (`width` x `height` bytes, the rows top down) with a palette of
// 256 colours of six bits a channel, as PNG bytes in memory; empty when the
// sizes do not match or libpng fails.
std::vector<std::uint8_t> IndexedPng(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                                     const Rgb6* palette);

}  // namespace vostek
