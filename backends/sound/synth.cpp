// The synthesizer's building blocks that are more than a line.
#include "backends/sound/synth.h"

#include <algorithm>

namespace vostek::synth {

namespace {

// The polyBLEP correction near the jump of a phase `p` moving `dt` a sample.
double PolyBlep(double p, double dt) {
  // A phase that stands still or runs backwards gets no correction, and the divisions below never
  // see zero.
  if (dt <= 0) return 0.0;
  if (p < dt) {
    // Just after the jump x runs from 0 to 1 and the correction from -1 to 0. With p = 0.01 and dt
    // = 0.04, x is 0.25 and the result -0.5625, which lifts Saw from -0.98 to about -0.42.
    const double x = p / dt;
    return x + x - x * x - 1.0;
  }
  if (p > 1.0 - dt) {
    const double x = (p - 1.0) / dt;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

// The cookbook's coefficients, from the angle and the Q.
struct Angle {
  double cosW, alpha;
};
Angle AngleOf(double hz, double q, double rate) {
  // Kept below half the sample rate, so the sine, and with it alpha, stays positive for a positive
  // q; at 48000 the ceiling is 21600 Hz.
  const double w = kTwoPi * std::clamp(hz, 10.0, rate * 0.45) / rate;
  return {std::cos(w), std::sin(w) / (2.0 * q)};
}

}  // namespace

float Oscillator::Saw(double hz, double rate) {
  const double p = Step(hz, rate);
  // Step must run first: it sets the increment_ used here.
  return static_cast<float>(2.0 * p - 1.0 - PolyBlep(p, increment_));
}

Biquad Biquad::LowPass(double hz, double q, double rate) {
  const Angle a = AngleOf(hz, q, rate);
  const double a0 = 1.0 + a.alpha;
  Biquad f;
  // Dividing by a0 here spares Process a division for each sample.
  f.b0_ = (1.0 - a.cosW) / 2.0 / a0;
  f.b1_ = (1.0 - a.cosW) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2.0 * a.cosW / a0;
  f.a2_ = (1.0 - a.alpha) / a0;
  return f;
}

Biquad Biquad::HighPass(double hz, double q, double rate) {
  const Angle a = AngleOf(hz, q, rate);
  const double a0 = 1.0 + a.alpha;
  Biquad f;
  f.b0_ = (1.0 + a.cosW) / 2.0 / a0;
  f.b1_ = -(1.0 + a.cosW) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2.0 * a.cosW / a0;
  f.a2_ = (1.0 - a.alpha) / a0;
  return f;
}

Biquad Biquad::BandPass(double hz, double q, double rate) {
  const Angle a = AngleOf(hz, q, rate);
  const double a0 = 1.0 + a.alpha;
  Biquad f;
  f.b0_ = a.alpha / a0;
  f.b1_ = 0.0;
  f.b2_ = -a.alpha / a0;
  f.a1_ = -2.0 * a.cosW / a0;
  f.a2_ = (1.0 - a.alpha) / a0;
  return f;
}

float Gate(double t, double length, double rise, double fall) {
  if (t <= 0 || t >= length) return 0.0f;
  double g = 1.0;
  if (rise > 0 && t < rise) g = 0.5 - 0.5 * std::cos(std::numbers::pi * t / rise);
  // Where rise and fall overlap, the lower of the two wins.
  if (fall > 0 && t > length - fall) g = std::min(g, 0.5 - 0.5 * std::cos(std::numbers::pi * (length - t) / fall));
  return static_cast<float>(g);
}

PanGains Pan(double pan) {
  // The middle gives a quarter of pi, so both gains are about 0.707 and their squares still add up
  // to 1.
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
  return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

}  // namespace vostek::synth
