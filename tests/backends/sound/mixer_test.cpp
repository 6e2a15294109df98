// The mixer: voices add up exactly while under the limit, the limit holds with
// any number at once and lets go afterwards, a voice goes on across buffers,
// and a start beyond the voices takes the place of the oldest.
#include "backends/sound/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vostek {
namespace {

constexpr int kRate = 48000;

// `frames` stereo frames: left `left` and right `right` throughout.
std::vector<float> Steady(std::size_t frames, float left, float right) {
  std::vector<float> s(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    s[2 * i] = left;
    s[2 * i + 1] = right;
  }
  return s;
}

std::vector<float> Ramp(std::size_t frames, float step) {
  std::vector<float> s(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    s[2 * i] = step * static_cast<float>(i);
    s[2 * i + 1] = -step * static_cast<float>(i);
  }
  return s;
}

TEST(Mixer, SumsUnderTheLimitExactly) {
  Mixer mixer(kRate);
  const std::vector<float> a = Ramp(300, 0.001f), b = Steady(200, 0.25f, 0.1f);
  mixer.Start(a);
  mixer.Start(b);
  EXPECT_EQ(mixer.Sounding(), 2u);
  std::vector<float> out(2 * 400, 7.0f);
  mixer.Mix(out);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float expected = (i < a.size() ? a[i] : 0.0f) + (i < b.size() ? b[i] : 0.0f);
    ASSERT_FLOAT_EQ(out[i], expected) << "sample " << i;
  }
  EXPECT_EQ(mixer.Sounding(), 0u);
  EXPECT_FLOAT_EQ(mixer.Gain(), 1.0f);
}

TEST(Mixer, AVoiceGoesOnAcrossBuffers) {
  Mixer mixer(kRate);
  const std::vector<float> a = Ramp(1000, 0.0005f);
  mixer.Start(a);
  std::vector<float> all;
  for (int k = 0; k < 5; ++k) {
    std::vector<float> out(2 * 256);
    mixer.Mix(out);
    all.insert(all.end(), out.begin(), out.end());
  }
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_FLOAT_EQ(all[i], a[i]) << "sample " << i;
  for (std::size_t i = a.size(); i < all.size(); ++i) ASSERT_EQ(all[i], 0.0f) << "sample " << i;
}

TEST(Mixer, TheLimitHoldsAndLetsGo) {
  struct Case {
    int voices;
    float level;
  };
  const Case cases[] = {{3, 0.35f}, {4, 0.3f}, {16, 0.36f}, {16, 1.0f}, {1, 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.voices << " voices at " << c.level);
    Mixer mixer(kRate);
    std::vector<std::vector<float>> loud;
    loud.reserve(static_cast<std::size_t>(c.voices));
    for (int v = 0; v < c.voices; ++v) loud.push_back(Steady(4800, c.level, -c.level));
    for (const auto& l : loud) mixer.Start(l);
    float highest = 0;
    std::vector<float> out(2 * 256);
    for (int k = 0; k < 20; ++k) {
      mixer.Mix(out);
      for (const float s : out) highest = std::max(highest, std::abs(s));
    }
    EXPECT_LE(highest, Mixer::kLimit * (1 + 1e-6f));
    EXPECT_GT(highest, Mixer::kLimit * 0.99f) << "held down more than it needed";
    // Half a second after they end, a quiet sound passes as it is.
    for (int k = 0; k < 100; ++k) mixer.Mix(out);
    const std::vector<float> quiet = Steady(256, 0.1f, 0.1f);
    mixer.Start(quiet);
    mixer.Mix(out);
    EXPECT_NEAR(out[510], 0.1f, 0.001f);
  }
}

TEST(Mixer, ANewSoundTakesTheOldestVoice) {
  Mixer mixer(kRate);
  std::vector<std::vector<float>> voices;
  voices.reserve(Mixer::kVoices + 1);
  // Voice v sounds 2^-(v+4) on the left, so the sum tells which are left.
  for (std::size_t v = 0; v <= Mixer::kVoices; ++v)
    voices.push_back(Steady(512, std::ldexp(1.0f, -static_cast<int>(v) - 4), 0));
  for (std::size_t v = 0; v < Mixer::kVoices; ++v) mixer.Start(voices[v]);
  std::vector<float> out(2 * 8);
  mixer.Mix(out);  // all sounding
  mixer.Start(voices[Mixer::kVoices]);
  EXPECT_EQ(mixer.Sounding(), Mixer::kVoices);
  mixer.Mix(out);
  float expected = 0;
  for (std::size_t v = 1; v <= Mixer::kVoices; ++v) expected += voices[v][0];
  EXPECT_FLOAT_EQ(out[0], expected) << "the first voice, the oldest, should have made way";
}

TEST(Mixer, StopSilences) {
  Mixer mixer(kRate);
  const std::vector<float> a = Steady(1000, 0.2f, 0.2f);
  mixer.Start(a);
  mixer.Start({});  // nothing to play takes no voice
  EXPECT_EQ(mixer.Sounding(), 1u);
  mixer.Stop();
  std::vector<float> out(2 * 64, 1.0f);
  mixer.Mix(out);
  for (const float s : out) EXPECT_EQ(s, 0.0f);
}

}  // namespace
}  // namespace vostek
