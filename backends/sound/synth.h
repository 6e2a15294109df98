#pragma once
// The synthesizer's building blocks: deterministic noise, oscillators, filters,
// envelopes and panning, from which every effect is made by code at start-up.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace vostek::synth {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// White noise in [-1, 1] from a fixed seed (xorshift32): an effect sounds the
// same on every start and every machine.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 1) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// A phase that may move at a new frequency every sample (glides, vibrato).
class Oscillator {
 public:
  // The phase in [0, 1) before this sample, then moved on by `hz`.
  double Step(double hz, double rate) {
    const double p = phase_;
    phase_ += hz / rate;
    phase_ -= std::floor(phase_);
    increment_ = hz / rate;
    return p;
  }
  float Sine(double hz, double rate) { return static_cast<float>(std::sin(kTwoPi * Step(hz, rate))); }
  // A sawtooth with its jump smoothed (polyBLEP), so high notes do not alias.
  float Saw(double hz, double rate);

 private:
  double phase_ = 0.0;
  double increment_ = 0.0;
};

// A sine of a fixed frequency by rotating a phasor: far cheaper than sin() for
// every sample of a bell's many partials.
class FixedSine {
 public:
  FixedSine(double hz, double rate) : cos_(std::cos(kTwoPi * hz / rate)), sin_(std::sin(kTwoPi * hz / rate)) {}
  float Next() {
    const double out = y_;
    const double x = x_ * cos_ - y_ * sin_;
    y_ = x_ * sin_ + y_ * cos_;
    x_ = x;
    return static_cast<float>(out);
  }

 private:
  double cos_, sin_;
  double x_ = 1.0, y_ = 0.0;
};

// A low-pass whose cutoff may move every sample (a state-variable filter), for
// a "wah" that opens as a note sounds.
class SweptLowPass {
 public:
  float Process(float x, double hz, double damping, double rate) {
    const double f = 2.0 * std::sin(std::numbers::pi * std::min(hz, rate / 6.0) / rate);
    low_ += f * band_;
    const double high = x - low_ - damping * band_;
    band_ += f * high;
    return static_cast<float>(low_);
  }

 private:
  double low_ = 0.0, band_ = 0.0;
};

// A second-order filter (the audio cookbook's biquads).
class Biquad {
 public:
  static Biquad LowPass(double hz, double q, double rate);
  static Biquad HighPass(double hz, double q, double rate);
  static Biquad BandPass(double hz, double q, double rate);
  float Process(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Envelopes over the time `t` in seconds since the sound began.
// A linear rise over `attack`, then an exponential fall with time constant `tau`.
inline float AttackDecay(double t, double attack, double tau) {
  if (t < 0) return 0.0f;
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-(t - attack) / tau));
}
// 1 inside [0, length], rising and falling over the given times along a half cosine.
float Gate(double t, double length, double rise, double fall);

// Constant-power panning: -1 full left, 0 the middle, 1 full right.
struct PanGains {
  float left = 0.0f, right = 0.0f;
};
PanGains Pan(double pan);

}  // namespace vostek::synth
