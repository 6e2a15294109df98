// The random-number generator's values, RANDOMIZE and its range.
#include "platform/random.h"

#include <gtest/gtest.h>

namespace vostek {
namespace {

// Checks the generator's 24-bit state against literal values: NextRandom advances the state and
// returns it divided by 2^24, and Randomize replaces the upper two bytes while the low byte stays.
TEST(RandomGenerator, FirstValuesWithoutReseeding) {
  RandomGenerator r;
  const std::uint32_t expected[] = {11837123, 8949370, 9722709};
  for (std::uint32_t e : expected) {
    EXPECT_EQ(r.NextRandom(), static_cast<float>(e) / 16777216.0f);
    EXPECT_EQ(r.state, e);
  }
}

TEST(RandomGenerator, RandomizeKeepsLowByte) {
  RandomGenerator r;
  r.Randomize(1.0f);
  EXPECT_EQ(r.state, 0x3FF000u);
  EXPECT_EQ(r.NextRandom(), 12832451.0f / 16777216.0f);
  r.Randomize(1.0f);
  // The draw above left 12832451, which is 0xC3CEC3, so its low byte C3 stays under the new 3FF0.
  EXPECT_EQ(r.state, 0x3FF0C3u);
  EXPECT_EQ(r.NextRandom(), 11442298.0f / 16777216.0f);

  r.state = 0xABCDEF;
  r.Randomize(0.0f);
  EXPECT_EQ(r.state, 0x0000EFu);
}

TEST(RandomGenerator, ValuesStayBelowOne) {
  RandomGenerator r;
  for (int i = 0; i < 100000; ++i) {
    const float v = r.NextRandom();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
  }
}

}  // namespace
}  // namespace vostek
