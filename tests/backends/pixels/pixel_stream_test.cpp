// Copying pixels past the cache: the same pixels as a plain copy, whatever the
// alignment and length, and nothing written beside them.

#include "backends/pixels/pixel_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vostek {
namespace {

TEST(StreamPixels, CopiesExactlyTheRunAtEveryAlignmentAndLength) {
  // Runs shorter than a cache line, just around one, and over several, starting
  // at every pixel of a line.
  const std::size_t lengths[] = {0, 1, 3, 15, 16, 17, 31, 32, 33, 47, 100, 1000};
  std::vector<std::uint32_t> from(1200);
  for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<std::uint32_t>(i * 2654435761u);
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t length : lengths) {
      SCOPED_TRACE("offset " + std::to_string(offset) + ", length " + std::to_string(length));
      alignas(64) std::uint32_t to[1100];
      for (std::uint32_t& p : to) p = 0xDEADBEEFu;
      StreamPixels(to + offset, from.data() + 7, length);
      FinishStreaming();
      for (std::size_t i = 0; i < std::size(to); ++i) {
        const bool inside = i >= offset && i < offset + length;
        ASSERT_EQ(to[i], inside ? from[7 + i - offset] : 0xDEADBEEFu) << "pixel " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vostek
