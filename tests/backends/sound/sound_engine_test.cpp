// Between the threads: an effect asked for starts at the first frame of the next
// buffer, and the report says which frame and when; a full ring drops the
// request and says so; a reset forgets everything.
#include "backends/sound/sound_engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace vostek {
namespace {

TEST(SoundEngine, AnEffectStartsInTheNextBuffer) {
  SoundEngine engine;
  std::vector<float> out(2 * 256);
  engine.Fill(out, 1000);
  for (const float s : out) ASSERT_EQ(s, 0.0f);
  ASSERT_TRUE(engine.Play(SoundEffect::BonusStep, 7));
  engine.Fill(out, 6333);
  const std::span<const float> tick = engine.Bank().Samples(SoundEffect::BonusStep);
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], tick[i]) << "sample " << i;
  SoundStarted started;
  ASSERT_TRUE(engine.TakeStarted(started));
  EXPECT_EQ(started.request, 7u);
  EXPECT_EQ(started.frame, 256);
  EXPECT_EQ(started.handedMicros, 6333);
  EXPECT_FALSE(engine.TakeStarted(started));
}

TEST(SoundEngine, AFullRingDropsTheRequest) {
  SoundEngine engine;
  int kept = 0;
  for (int i = 0; i < 100; ++i) kept += engine.Play(SoundEffect::Shot, static_cast<std::uint32_t>(i)) ? 1 : 0;
  EXPECT_EQ(kept, 64);
  std::vector<float> out(2 * 64);
  engine.Fill(out, 0);
  EXPECT_TRUE(engine.Play(SoundEffect::Shot, 100)) << "room again once the device has taken them";
  SoundStarted started;
  std::uint32_t last = 0;
  int reports = 0;
  while (engine.TakeStarted(started)) {
    last = started.request;
    ++reports;
  }
  EXPECT_EQ(reports, 64);
  EXPECT_EQ(last, 63u);
}

TEST(SoundEngine, ResetForgetsRequestsAndSound) {
  SoundEngine engine;
  std::vector<float> out(2 * 128);
  engine.Play(SoundEffect::TimeUp, 1);
  engine.Fill(out, 0);
  engine.Play(SoundEffect::Shot, 2);
  engine.Reset();
  engine.Fill(out, 0);
  for (const float s : out) ASSERT_EQ(s, 0.0f);
  SoundStarted started;
  EXPECT_FALSE(engine.TakeStarted(started));
  engine.Play(SoundEffect::Shot, 3);
  engine.Fill(out, 0);
  ASSERT_TRUE(engine.TakeStarted(started));
  EXPECT_EQ(started.frame, 128) << "frames counted from the reset";
}

}  // namespace
}  // namespace vostek
