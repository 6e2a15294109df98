#pragma once
// The BASIC random-number generator, bit-exact: a 24-bit linear congruential state
// and the RANDOMIZE rule that mixes a seed's double-precision bits into bits 8-23.

#include <cstdint>

namespace vostek {

struct RandomGenerator {
  std::uint32_t state = 0x050000;  // 327680 at program start

  // state := (state * 16598013 + 12820163) mod 2^24; gives state / 2^24.
  float NextRandom();
  // Bits 8-23 of the state become the XOR of the top two 16-bit words of the
  // seed widened to a double; bits 0-7 are kept, so re-seeding with one value
  // twice still gives different draws.
  void Randomize(float seed);
};

}  // namespace vostek
