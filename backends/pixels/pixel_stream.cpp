// Copying pixels past the cache, with SSE2's streaming stores where there are
// any, a plain copy elsewhere.

#include "backends/pixels/pixel_stream.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vostek {

void StreamPixels(std::uint32_t* to, const std::uint32_t* from, std::size_t count) {
#if defined(__SSE2__)
  constexpr std::uintptr_t kLine = 64;
  const auto address = reinterpret_cast<std::uintptr_t>(to);
  // Pixels up to the first whole cache line go through the cache, as do those
  // after the last: a line only partly streamed would cost more than it saves.
  std::size_t head = ((kLine - address % kLine) % kLine) / sizeof(std::uint32_t);
  if (address % sizeof(std::uint32_t) != 0 || head >= count) {
    std::memcpy(to, from, count * sizeof(std::uint32_t));
    return;
  }
  std::memcpy(to, from, head * sizeof(std::uint32_t));
  to += head, from += head, count -= head;
  constexpr std::size_t kPixelsPerLine = kLine / sizeof(std::uint32_t);
  for (; count >= kPixelsPerLine; count -= kPixelsPerLine, to += kPixelsPerLine, from += kPixelsPerLine) {
    for (std::size_t i = 0; i < kPixelsPerLine; i += 4) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    }
  }
#endif
  std::memcpy(to, from, count * sizeof(std::uint32_t));
}

void FinishStreaming() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace vostek
