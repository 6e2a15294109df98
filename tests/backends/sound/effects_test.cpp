// Every effect: its length, silence at both ends, its peak under full scale,
// its side, and the character that tells it apart (a ting is brighter than a
// squeak, a whistle falls, a tick rises); and which effect answers which cue.
#include "backends/sound/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace vostek {
namespace {

enum class Side { Left, Middle, Right };

struct Channels {
  std::vector<float> left, right;
};
Channels Split(const std::vector<float>& frames) {
  Channels c;
  for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
    c.left.push_back(frames[i]);
    c.right.push_back(frames[i + 1]);
  }
  return c;
}
double Energy(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  double e = 0;
  for (std::size_t i = from; i < std::min(to, s.size()); ++i) e += static_cast<double>(s[i]) * s[i];
  return e;
}
// Sign changes a second over [from, to) of the louder side: a rough pitch.
double Crossings(const std::vector<float>& s, std::size_t from, std::size_t to, int rate) {
  int n = 0;
  for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
  return n * static_cast<double>(rate) / static_cast<double>(to - from);
}
const std::vector<float>& Louder(const Channels& c) { return Energy(c.left) >= Energy(c.right) ? c.left : c.right; }

TEST(SoundEffects, LengthSilentEndsPeakAndSide) {
  struct Case {
    SoundEffect effect;
    int maxMillis;
    Side side;
  };
  // Most are short; the lost round, the bell and the farewell may ring longer.
  const Case cases[] = {
      {SoundEffect::Shot, 100, Side::Middle},          {SoundEffect::HitTopRow, 300, Side::Middle},
      {SoundEffect::HitSecondRow, 300, Side::Middle},  {SoundEffect::HitGroundLeft, 300, Side::Left},
      {SoundEffect::HitGroundRight, 300, Side::Right}, {SoundEffect::EscapeLeft, 300, Side::Left},
      {SoundEffect::EscapeRight, 300, Side::Right},    {SoundEffect::RatInLeft, 300, Side::Left},
      {SoundEffect::RatInRight, 300, Side::Right},     {SoundEffect::Caught, 1000, Side::Middle},
      {SoundEffect::TimeUp, 1500, Side::Middle},       {SoundEffect::BonusStep, 50, Side::Middle},
      {SoundEffect::Farewell, 1000, Side::Middle},
  };
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kSoundEffectCount));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(InfoOf(c.effect).name));
    const std::vector<float> frames = RenderEffect(c.effect, kSoundRate);
    ASSERT_EQ(frames.size() % 2, 0u);
    const std::size_t count = frames.size() / 2;
    EXPECT_GT(count, 0u);
    EXPECT_LE(count, static_cast<std::size_t>(kSoundRate * c.maxMillis / 1000));
    EXPECT_EQ(count, static_cast<std::size_t>(kSoundRate * InfoOf(c.effect).millis / 1000));
    // No click at either end.
    EXPECT_EQ(frames[0], 0.0f);
    EXPECT_EQ(frames[1], 0.0f);
    EXPECT_NEAR(frames[frames.size() - 2], 0.0f, 1e-6);
    EXPECT_NEAR(frames[frames.size() - 1], 0.0f, 1e-6);
    float peak = 0;
    for (const float s : frames) {
      ASSERT_TRUE(std::isfinite(s));
      peak = std::max(peak, std::abs(s));
    }
    // Far enough under full scale that a few at once stay under it.
    EXPECT_LE(peak, 0.4f);
    EXPECT_NEAR(peak, InfoOf(c.effect).peak, 1e-4);
    const Channels ch = Split(frames);
    const double rms = std::sqrt(Energy(Louder(ch)) / static_cast<double>(count));
    EXPECT_GT(rms, 0.01) << "too quiet to hear";
    const double l = Energy(ch.left), r = Energy(ch.right);
    switch (c.side) {
      case Side::Left:
        EXPECT_GT(l, 3 * r);
        break;
      case Side::Right:
        EXPECT_GT(r, 3 * l);
        break;
      case Side::Middle:
        EXPECT_NEAR(l / r, 1.0, 0.25);
        break;
    }
  }
}

TEST(SoundEffects, EachIsMadeTheSameEveryTime) {
  for (int e = 0; e < kSoundEffectCount; ++e) {
    const auto effect = static_cast<SoundEffect>(e);
    EXPECT_EQ(RenderEffect(effect, kSoundRate), RenderEffect(effect, kSoundRate)) << InfoOf(effect).name;
  }
}

TEST(SoundEffects, ASideIsTheOtherMirrored) {
  const std::pair<SoundEffect, SoundEffect> pairs[] = {
      {SoundEffect::HitGroundLeft, SoundEffect::HitGroundRight},
      {SoundEffect::EscapeLeft, SoundEffect::EscapeRight},
      {SoundEffect::RatInLeft, SoundEffect::RatInRight},
  };
  for (const auto& [leftEffect, rightEffect] : pairs) {
    const Channels left = Split(RenderEffect(leftEffect, kSoundRate));
    const Channels right = Split(RenderEffect(rightEffect, kSoundRate));
    EXPECT_EQ(left.left, right.right) << InfoOf(leftEffect).name;
    EXPECT_EQ(left.right, right.left) << InfoOf(leftEffect).name;
  }
}

TEST(SoundEffects, EachSoundsItsPart) {
  const auto louder = [](SoundEffect e) { return Louder(Split(RenderEffect(e, kSoundRate))); };
  const auto ms = [](double millis) { return static_cast<std::size_t>(millis * kSoundRate / 1000); };

  // A crack: nearly all of it in its first 30 ms.
  const std::vector<float> shot = louder(SoundEffect::Shot);
  EXPECT_GT(Energy(shot, 0, ms(30)), 0.8 * Energy(shot));

  // The tin targets ring far higher than the rats squeak and thud, and the top
  // row higher than the second.
  const std::vector<float> top = louder(SoundEffect::HitTopRow), second = louder(SoundEffect::HitSecondRow);
  const std::vector<float> ground = louder(SoundEffect::HitGroundLeft);
  const double topPitch = Crossings(top, ms(5), ms(60), kSoundRate);
  const double secondPitch = Crossings(second, ms(5), ms(60), kSoundRate);
  const double groundPitch = Crossings(ground, 0, ms(100), kSoundRate);
  EXPECT_GT(topPitch, secondPitch * 1.1);
  EXPECT_GT(secondPitch, groundPitch * 1.5);

  // The whistle falls; the bonus tick rises.
  const std::vector<float> whistle = louder(SoundEffect::EscapeLeft);
  EXPECT_GT(Crossings(whistle, ms(10), ms(100), kSoundRate), 1.5 * Crossings(whistle, ms(200), ms(290), kSoundRate));
  const std::vector<float> tick = louder(SoundEffect::BonusStep);
  EXPECT_LT(Crossings(tick, 0, ms(15), kSoundRate), Crossings(tick, ms(20), ms(35), kSoundRate));

  // The bell is rung twice: a second onset after the first has died down a little.
  const std::vector<float> bell = louder(SoundEffect::TimeUp);
  EXPECT_GT(Energy(bell, ms(200), ms(240)), 1.2 * Energy(bell, ms(160), ms(200)));
}

TEST(SoundEffects, EveryCueHasItsEffect) {
  struct Case {
    GameEvent event;
    std::optional<SoundEffect> effect;
  };
  const Case cases[] = {
      {{GameCue::Shot, 0}, SoundEffect::Shot},
      {{GameCue::Hit, 1}, SoundEffect::HitTopRow},
      {{GameCue::Hit, 2}, SoundEffect::HitSecondRow},
      {{GameCue::Hit, 3}, SoundEffect::HitGroundLeft},
      {{GameCue::Hit, 4}, SoundEffect::HitGroundRight},
      {{GameCue::Hit, 0}, std::nullopt},
      {{GameCue::Hit, 5}, std::nullopt},
      {{GameCue::Escape, 1}, SoundEffect::EscapeRight},  // the ducks walk right
      {{GameCue::Escape, 2}, SoundEffect::EscapeLeft},   // the rabbits walk left
      {{GameCue::Escape, 3}, std::nullopt},
      {{GameCue::GroundTargetIn, 3}, SoundEffect::RatInLeft},
      {{GameCue::GroundTargetIn, 4}, SoundEffect::RatInRight},
      {{GameCue::GroundTargetIn, 1}, std::nullopt},
      {{GameCue::Caught, 0}, SoundEffect::Caught},
      {{GameCue::TimeUp, 0}, SoundEffect::TimeUp},
      {{GameCue::BonusStep, 0}, SoundEffect::BonusStep},
      {{GameCue::Farewell, 0}, SoundEffect::Farewell},
      {{static_cast<GameCue>(0), 0}, std::nullopt},
      {{static_cast<GameCue>(kGameCueCount + 1), 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EffectOfCue(c.event), c.effect) << static_cast<int>(c.event.cue) << " kind " << int{c.event.kind};
  }
}

}  // namespace
}  // namespace vostek
