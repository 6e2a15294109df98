// The audio path allocates nothing: with every allocation of the program
// counted, a device's buffers are filled through a round's worth of effects
// (all of them at once, more than there are voices, the limiter at work).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "backends/sound/sound_engine.h"

namespace {
// This test program's own count of the allocations made while `counting`.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// The replacements pair malloc with free themselves; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (counting.load()) allocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }

namespace vostek {
namespace {

TEST(AudioPath, FillsWithoutAllocating) {
  SoundEngine engine;
  std::vector<float> out(2 * 256);
  counting = true;
  for (int round = 0; round < 3; ++round) {
    for (int e = 0; e < kSoundEffectCount; ++e) engine.Play(static_cast<SoundEffect>(e), static_cast<std::uint32_t>(e));
    for (int e = 0; e < kSoundEffectCount; ++e) engine.Play(static_cast<SoundEffect>(e), static_cast<std::uint32_t>(e));
    for (int k = 0; k < 400; ++k) engine.Fill(out, k);
    SoundStarted started;
    while (engine.TakeStarted(started)) {
    }
  }
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  float loudest = 0;
  for (const float s : out) loudest = std::max(loudest, std::abs(s));
  EXPECT_LE(loudest, 0.9f);
}

TEST(AudioPath, TheCountCounts) {
  counting = true;
  auto* p = new std::vector<int>(10);
  counting = false;
  delete p;
  EXPECT_GT(allocations.load(), 0) << "allocations are not counted: the test above proves nothing";
}

}  // namespace
}  // namespace vostek
