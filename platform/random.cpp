// The BASIC random-number generator: the state, RANDOMIZE and the next value.
#include "platform/random.h"

#include <cstring>

namespace vostek {

float RandomGenerator::NextRandom() {
  state = static_cast<std::uint32_t>((static_cast<std::uint64_t>(state) * 16598013u + 12820163u) & 0xFFFFFFu);
  return static_cast<float>(state) / 16777216.0f;  // exact: 24 bits fit the mantissa
}

void RandomGenerator::Randomize(float seed) {
  // The double's bit pattern (memcpy rather than std::bit_cast, which the web
  // build's library lacks).
  const double wide = static_cast<double>(seed);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &wide, sizeof bits);
  const auto word3 = static_cast<std::uint32_t>(bits >> 48) & 0xFFFFu;
  const auto word2 = static_cast<std::uint32_t>(bits >> 32) & 0xFFFFu;
  state = ((word3 ^ word2) << 8) | (state & 0xFFu);
}

}  // namespace vostek
