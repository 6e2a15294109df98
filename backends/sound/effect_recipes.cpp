// How each effect is made: every one a few lines of oscillators, noise,
// envelopes and filters, drawn into a stereo buffer, then brought to its peak.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "backends/sound/effects.h"
#include "backends/sound/synth.h"

namespace vostek {

namespace {

using namespace synth;

constexpr double kPi = std::numbers::pi;

// The buffer an effect is drawn into, frame by frame.
struct Canvas {
  double rate;
  std::size_t frames;
  std::vector<float> samples;  // interleaved left, right
  double Time(std::size_t i) const { return static_cast<double>(i) / rate; }
  void Add(std::size_t i, float value, PanGains side) {
    samples[2 * i] += value * side.left;
    samples[2 * i + 1] += value * side.right;
  }
};

// A crack of band-passed noise over a short pop whose pitch falls.
void Shot(Canvas& c, PanGains side) {
  Noise noise(0x5107u);
  Biquad band = Biquad::BandPass(2600, 0.8, c.rate);
  Biquad air = Biquad::HighPass(5000, 0.7, c.rate);
  Oscillator body;
  for (std::size_t i = 0; i < c.frames; ++i) {
    const double t = c.Time(i);
    const float n = noise.Next();
    const float crack = 2.5f * band.Process(n) * AttackDecay(t, 0.0005, 0.009);
    const float click = 0.8f * air.Process(n) * AttackDecay(t, 0.0002, 0.0025);
    const float pop = 0.5f * body.Sine(90 + 160 * std::exp(-t / 0.012), c.rate) * AttackDecay(t, 0.001, 0.016);
    c.Add(i, crack + click + pop, side);
  }
}

// A small tin plate struck: the inharmonic partials of a free bar, the higher
// ones dying sooner, over a short strike of bright noise.
void Ting(Canvas& c, PanGains side, double fundamental) {
  constexpr std::array<double, 4> kRatio = {1.0, 2.756, 5.404, 8.933};
  constexpr std::array<double, 4> kLevel = {1.0, 0.5, 0.25, 0.12};
  constexpr std::array<double, 4> kTau = {0.085, 0.05, 0.03, 0.018};
  std::array<FixedSine, 4> partials = {
      FixedSine(fundamental * kRatio[0], c.rate), FixedSine(fundamental * kRatio[1], c.rate),
      FixedSine(fundamental * kRatio[2], c.rate), FixedSine(fundamental * kRatio[3], c.rate)};
  Noise noise(0x7127u);
  Biquad strike = Biquad::BandPass(6000, 1.0, c.rate);
  for (std::size_t i = 0; i < c.frames; ++i) {
    const double t = c.Time(i);
    float v = 1.5f * strike.Process(noise.Next()) * AttackDecay(t, 0.0003, 0.002);
    for (std::size_t k = 0; k < partials.size(); ++k)
      v += static_cast<float>(kLevel[k]) * partials[k].Next() * AttackDecay(t, 0.0015, kTau[k]);
    c.Add(i, v, side);
  }
}

// A rat hit: a dull thud and a squeak that rises and falls.
void GroundHit(Canvas& c, PanGains side) {
  Noise noise(0x6d0du);
  Biquad dull = Biquad::LowPass(500, 0.7, c.rate);
  Oscillator thud, squeak;
  for (std::size_t i = 0; i < c.frames; ++i) {
    const double t = c.Time(i);
    float v = thud.Sine(70 + 90 * std::exp(-t / 0.03), c.rate) * AttackDecay(t, 0.002, 0.05);
    v += 1.2f * dull.Process(noise.Next()) * AttackDecay(t, 0.001, 0.015);
    const double ts = t - 0.02;
    if (ts >= 0 && ts < 0.12) {
      const double u = ts / 0.12;
      const double hz = 1100 + 700 * std::sin(kPi * u) + 50 * std::sin(2 * kPi * 30 * ts);
      v += 0.45f * squeak.Sine(hz, c.rate) * static_cast<float>(std::pow(std::sin(kPi * u), 2.0));
    }
    c.Add(i, v, side);
  }
}

// A whistle falling by an octave and a half, with a little vibrato and breath.
void FallingWhistle(Canvas& c, PanGains side) {
  const double length = static_cast<double>(c.frames) / c.rate;
  Noise noise(0xe5cau);
  Biquad breath = Biquad::BandPass(1500, 1.5, c.rate);
  Oscillator whistle;
  for (std::size_t i = 0; i < c.frames; ++i) {
    const double t = c.Time(i);
    const double hz = 1500 * std::pow(0.35, t / length) * (1 + 0.012 * std::sin(2 * kPi * 7 * t));
    const double p = whistle.Step(hz, c.rate);
    const float tone = static_cast<float>(std::sin(2 * kPi * p) + 0.12 * std::sin(4 * kPi * p));
    const float v = (tone + 0.25f * breath.Process(noise.Next())) * Gate(t, length, 0.012, 0.09);
    c.Add(i, v, side);
  }
}

// A rat coming in: the patter of small feet and two quick squeaks.
void RatIn(Canvas& c, PanGains side) {
  Noise noise(0x4a75u);
  Biquad feet = Biquad::BandPass(3200, 2.0, c.rate);
  Oscillator squeak;
  for (std::size_t i = 0; i < c.frames; ++i) {
    const double t = c.Time(i);
    const float n = feet.Process(noise.Next());
    float v = 0.0f;
    for (int step = 0; step < 7; ++step) v += 1.4f * n * AttackDecay(t - step * 0.034, 0.0005, 0.003);
    for (const double start : {0.0, 0.12}) {
      const double ts = t - start;
      if (ts < 0 || ts >= 0.075) continue;
      const double u = ts / 0.075;
      const double hz = 2100 + 600 * std::sin(kPi * u) + 120 * std::sin(2 * kPi * 45 * ts);
      v += 0.6f * squeak.Sine(hz, c.rate) * static_cast<float>(std::pow(std::sin(kPi * u), 1.5));
    }
    c.Add(i, v, side);
  }
}

// The lost round: four falling notes of a muted brass, each opening like a
// "wah", the last one long and wavering.
void Caught(Canvas& c, PanGains side) {
  struct Note {
    double hz, start, length;
  };
  constexpr std::array<Note, 4> kNotes = {
      {{392.00, 0.0, 0.2}, {369.99, 0.21, 0.2}, {349.23, 0.42, 0.2}, {329.63, 0.63, 0.31}}};
  Oscillator brass;
  SweptLowPass mute;
  for (std::size_t i = 0; i < c.frames; ++i) {
    const double t = c.Time(i);
    float v = 0.0f;
    for (std::size_t k = 0; k < kNotes.size(); ++k) {
      const Note& n = kNotes[k];
      const double tn = t - n.start;
      if (tn < 0 || tn >= n.length) continue;
      const bool last = k + 1 == kNotes.size();
      const double vibrato = last ? 1 + 0.02 * std::sin(2 * kPi * 5.5 * tn) * std::min(1.0, tn / 0.1) : 1.0;
      const double cutoff = 500 + 1800 * (1 - std::exp(-tn / 0.05)) * (last ? std::exp(-tn / 0.4) : 1.0);
      v = mute.Process(brass.Saw(n.hz * vibrato, c.rate), cutoff, 0.6, c.rate) * Gate(tn, n.length, 0.012, 0.05);
    }
    c.Add(i, v, side);
  }
}

// A handbell rung twice: a bell's partials (hum, prime, minor third, fifth,
// nominal and above), each fading at its own pace, with a strike's click. The
// fades are kept as factors applied every sample, far cheaper than exp().
void Bell(Canvas& c, PanGains side) {
  constexpr double kPrime = 1046.5;
  constexpr std::size_t kPartials = 7;
  constexpr std::array<double, kPartials> kRatio = {0.5, 1.0, 1.2, 1.5, 2.0, 3.0, 4.0};
  constexpr std::array<double, kPartials> kLevel = {0.35, 1.0, 0.6, 0.35, 0.7, 0.25, 0.15};
  constexpr std::array<double, kPartials> kTau = {1.0, 0.7, 0.5, 0.4, 0.35, 0.2, 0.12};
  constexpr std::array<double, 2> kStrikes = {0.0, 0.2};
  constexpr std::array<float, 2> kStrength = {1.0f, 0.85f};
  constexpr double kAttack = 0.002;
  Noise noise(0xbe11u);
  Biquad click = Biquad::BandPass(4000, 1.2, c.rate);
  for (std::size_t s = 0; s < kStrikes.size(); ++s) {
    std::vector<FixedSine> partials;
    std::array<double, kPartials> level{}, fade{};
    for (std::size_t k = 0; k < kPartials; ++k) {
      partials.emplace_back(kPrime * kRatio[k], c.rate);
      level[k] = kLevel[k];
      fade[k] = std::exp(-1.0 / (kTau[k] * c.rate));
    }
    const auto first = static_cast<std::size_t>(kStrikes[s] * c.rate);
    for (std::size_t i = first; i < c.frames; ++i) {
      const double t = c.Time(i) - kStrikes[s];
      const double rise = std::min(1.0, t / kAttack);
      double v = 0.6 * click.Process(noise.Next()) * AttackDecay(t, 0.0003, 0.003);
      for (std::size_t k = 0; k < kPartials; ++k) {
        v += rise * level[k] * partials[k].Next();
        if (t >= kAttack) level[k] *= fade[k];
      }
      c.Add(i, kStrength[s] * static_cast<float>(v), side);
    }
  }
}

// One tick of the bonus count: a short blip gliding up by half.
void BonusTick(Canvas& c, PanGains side) {
  const double length = static_cast<double>(c.frames) / c.rate;
  Oscillator tick;
  for (std::size_t i = 0; i < c.frames; ++i) {
    const double t = c.Time(i);
    const double p = tick.Step(1400 * (1 + 0.5 * t / length), c.rate);
    const float tone = static_cast<float>(std::sin(2 * kPi * p) + 0.25 * std::sin(4 * kPi * p));
    c.Add(i, tone * AttackDecay(t, 0.0015, 0.009), side);
  }
}

// The farewell: a calliope's pipes run up C, E, G, C, then sound them together.
// A pipe's voice is a sine with its second and third harmonics, made from one
// sine and one cosine of its phase.
void Flourish(Canvas& c, PanGains /*side*/) {
  struct Pipe {
    double hz, start, length;
    PanGains side;
  };
  constexpr std::array<double, 4> kChord = {523.25, 659.26, 783.99, 1046.5};
  std::vector<Pipe> pipes;
  for (std::size_t k = 0; k < kChord.size(); ++k) {
    pipes.push_back({kChord[k], 0.1 * static_cast<double>(k), 0.12, Pan(-0.3 + 0.2 * static_cast<double>(k))});
  }
  for (const double hz : kChord) pipes.push_back({hz, 0.45, 0.53, Pan(0.0)});
  std::vector<Oscillator> oscillators(pipes.size());
  for (std::size_t i = 0; i < c.frames; ++i) {
    const double t = c.Time(i);
    for (std::size_t k = 0; k < pipes.size(); ++k) {
      const Pipe& pipe = pipes[k];
      const double tn = t - pipe.start;
      if (tn < 0 || tn >= pipe.length) continue;
      const double p = oscillators[k].Step(pipe.hz * (1 + 0.005 * std::sin(2 * kPi * 6 * tn)), c.rate);
      const double sn = std::sin(2 * kPi * p), cs = std::cos(2 * kPi * p);
      // sin 2x = 2 sin x cos x; sin 3x = 3 sin x - 4 sin^3 x.
      const double voice = sn + 0.4 * (2 * sn * cs) + 0.2 * (3 * sn - 4 * sn * sn * sn);
      const double envelope =
          Gate(tn, pipe.length, 0.008, pipe.length > 0.2 ? 0.15 : 0.04) * (0.75 + 0.25 * std::exp(-tn / 0.05));
      c.Add(i, static_cast<float>(voice * envelope), pipe.side);
    }
  }
}

// Brings the loudest sample to `peak` and fades the last few milliseconds, so
// that no effect ends with a click.
void Finish(Canvas& c, float peak) {
  float loudest = 0.0f;
  for (const float s : c.samples) loudest = std::max(loudest, std::abs(s));
  const float scale = loudest > 0.0f ? peak / loudest : 0.0f;
  const auto fade = std::min(c.frames, static_cast<std::size_t>(0.004 * c.rate));
  for (std::size_t i = 0; i < c.frames; ++i) {
    float g = scale;
    const std::size_t left = c.frames - i;
    if (left <= fade) g *= static_cast<float>(left - 1) / static_cast<float>(fade);
    c.samples[2 * i] *= g;
    c.samples[2 * i + 1] *= g;
  }
}

}  // namespace

std::vector<float> RenderEffect(SoundEffect effect, int rate) {
  const SoundEffectInfo& info = InfoOf(effect);
  const auto frames = static_cast<std::size_t>(static_cast<long long>(rate) * info.millis / 1000);
  Canvas c{static_cast<double>(rate), frames, std::vector<float>(2 * frames, 0.0f)};
  const PanGains side = Pan(info.pan);
  switch (effect) {
    case SoundEffect::Shot:
      Shot(c, side);
      break;
    case SoundEffect::HitTopRow:
      Ting(c, side, 1760.0);
      break;
    case SoundEffect::HitSecondRow:
      Ting(c, side, 1397.0);
      break;
    case SoundEffect::HitGroundLeft:
    case SoundEffect::HitGroundRight:
      GroundHit(c, side);
      break;
    case SoundEffect::EscapeLeft:
    case SoundEffect::EscapeRight:
      FallingWhistle(c, side);
      break;
    case SoundEffect::RatInLeft:
    case SoundEffect::RatInRight:
      RatIn(c, side);
      break;
    case SoundEffect::Caught:
      Caught(c, side);
      break;
    case SoundEffect::TimeUp:
      Bell(c, side);
      break;
    case SoundEffect::BonusStep:
      BonusTick(c, side);
      break;
    case SoundEffect::Farewell:
      Flourish(c, side);
      break;
  }
  Finish(c, info.peak);
  return std::move(c.samples);
}

}  // namespace vostek
