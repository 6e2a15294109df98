#pragma once
// Plays effects over each other: a fixed set of voices, each reading a rendered
// effect, added up and held under full scale by a limiter. Mixing allocates
// nothing and takes no lock, so it may run on the audio device's thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vostek {

class Mixer {
 public:
  // Effects that may sound at once; a new one beyond them takes the place of
  // the one that has sounded longest.
  static constexpr std::size_t kVoices = 16;
  // The loudest sample the mix may reach (full scale is 1).
  static constexpr float kLimit = 0.9f;
  // How fast the limiter lets the level back up after it held it down.
  static constexpr double kReleaseSeconds = 0.08;

  explicit Mixer(int rate);

  // Starts `frames` (interleaved stereo, kept by the caller for as long as it
  // sounds) at the first frame of the next Mix.
  void Start(std::span<const float> frames);
  // Writes the sum of the sounding voices into `out` (interleaved stereo),
  // limited, and moves them on; voices that end are freed.
  void Mix(std::span<float> out);
  std::size_t Sounding() const;
  // The limiter's gain now (1 when it holds nothing down).
  float Gain() const { return gain_; }
  // Silences every voice.
  void Stop();

 private:
  struct Voice {
    std::span<const float> frames;
    std::size_t at = 0;         // the next sample to read
    std::uint64_t started = 0;  // the order it started in
  };
  std::array<Voice, kVoices> voices_{};
  std::uint64_t starts_ = 0;
  float gain_ = 1.0f;
  float release_;
};

}  // namespace vostek
