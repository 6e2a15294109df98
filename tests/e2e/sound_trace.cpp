// Reads back what SDL's disk audio driver wrote during a run (raw float stereo
// at 48 kHz) and finds every effect in it, each where it starts, by taking the
// best-matching effect out of what is left, one after another. Then holds the
// effects found against the cues the run's recording kept: the same effects,
// in the same order. Prints one line per effect found: its start in frames and
// in milliseconds, its name, and the cue it answers.
// Usage: sound_trace AUDIO_FILE RECORDING   (exit 0 when they agree, 1 otherwise)
//        sound_trace --effects AUDIO_FILE    (the effects found, one a line)
//        sound_trace --cues RECORDING        (the effect each recorded cue asks for, one a line)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backends/recording/recording.h"
#include "backends/sdl/sdl_sound.h"
#include "backends/sound/effect_bank.h"

namespace {

using vostek::GameCue;
using vostek::SoundEffect;

// The effect each cue should sound: this test's own table, not the game's.
std::string Expected(const vostek::GameEvent& e) {
  switch (e.cue) {
    case GameCue::Shot:
      return "shot";
    case GameCue::Hit:
      return e.kind == 1   ? "hit top row"
             : e.kind == 2 ? "hit second row"
             : e.kind == 3 ? "hit ground left"
                           : "hit ground right";
    case GameCue::Escape:
      return e.kind == 1 ? "escape right" : "escape left";
    case GameCue::GroundTargetIn:
      return e.kind == 3 ? "rat in left" : "rat in right";
    case GameCue::Caught:
      return "caught";
    case GameCue::TimeUp:
      return "time up";
    case GameCue::BonusStep:
      return "bonus step";
    case GameCue::Farewell:
      return "farewell";
  }
  return "?";
}

// The device fills buffers of this many frames, and an effect starts at the first frame of one.
constexpr auto kBuffer = static_cast<std::size_t>(vostek::kSoundBufferFrames);
// Where the first sample louder than this lies, an effect has begun.
constexpr float kOnset = 1e-3f;
// How much of an effect is compared to tell which one it is: one buffer, so
// that an effect starting in the next buffer does not count.
constexpr std::size_t kCompareFrames = kBuffer;

struct Found {
  std::size_t frame;
  SoundEffect effect;
};

std::vector<char> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The effects in the audio file, in the order they start; `unexplained` is the
// share of its energy that they do not account for.
std::vector<Found> FindEffects(const char* path, double& seconds, double& unexplained) {
  const std::vector<char> raw = ReadAll(path);
  std::vector<float> rest(raw.size() / (2 * sizeof(float)) * 2);  // what is not yet explained, interleaved stereo
  std::memcpy(rest.data(), raw.data(), rest.size() * sizeof(float));
  const std::size_t frames = rest.size() / 2;
  seconds = static_cast<double>(frames) / vostek::kSoundRate;

  const vostek::EffectBank bank;
  std::vector<Found> found;
  double total = 0;
  for (const float s : rest) total += static_cast<double>(s) * s;
  std::size_t at = 0;
  while (at < frames) {
    while (at < frames && std::abs(rest[2 * at]) <= kOnset && std::abs(rest[2 * at + 1]) <= kOnset) ++at;
    if (at >= frames) break;
    // Every effect rises above the onset within its first buffer: the effect
    // that takes the most away from what is left of that buffer began there.
    double best = 0;
    std::size_t bestStart = 0;
    int bestEffect = -1;
    for (const std::size_t start : {at / kBuffer * kBuffer}) {
      for (int e = 0; e < vostek::kSoundEffectCount; ++e) {
        const std::span<const float> t = bank.Samples(static_cast<SoundEffect>(e));
        const std::size_t n = std::min({t.size(), 2 * kCompareFrames, rest.size() - 2 * start});
        double dot = 0, self = 0;
        for (std::size_t i = 0; i < n; ++i) {
          dot += static_cast<double>(rest[2 * start + i]) * t[i];
          self += static_cast<double>(t[i]) * t[i];
        }
        const double gain = 2 * dot - self;  // the energy taken away
        if (gain > best) {
          best = gain;
          bestStart = start;
          bestEffect = e;
        }
      }
    }
    if (bestEffect < 0) {
      std::printf("%zu: a sound that is no effect\n", at);
      at = (at / kBuffer + 1) * kBuffer;
      continue;
    }
    const std::span<const float> t = bank.Samples(static_cast<SoundEffect>(bestEffect));
    for (std::size_t i = 0; i < t.size() && 2 * bestStart + i < rest.size(); ++i) rest[2 * bestStart + i] -= t[i];
    found.push_back({bestStart, static_cast<SoundEffect>(bestEffect)});
    at = bestStart;  // another may start in the same buffer
  }
  double leftOver = 0;
  for (const float s : rest) leftOver += static_cast<double>(s) * s;
  unexplained = total > 0 ? leftOver / total : 0.0;
  return found;
}

std::optional<std::vector<vostek::CueMark>> ReadCues(const char* path) {
  const std::vector<char> raw = ReadAll(path);
  const std::vector<std::uint8_t> bytes(raw.begin(), raw.end());
  const vostek::DecodedRecording decoded = vostek::DecodeRecording(bytes);
  if (!decoded.recording) {
    std::fprintf(stderr, "sound_trace: %s: %s\n", path, decoded.error.c_str());
    return std::nullopt;
  }
  return decoded.recording->cues;
}

std::string NameOf(SoundEffect e) { return std::string(vostek::InfoOf(e).name); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sound_trace AUDIO_FILE RECORDING | --effects AUDIO_FILE | --cues RECORDING\n");
    return 2;
  }
  const std::string first = argv[1];
  double seconds = 0, unexplained = 0;
  if (first == "--cues") {
    const auto cues = ReadCues(argv[2]);
    if (!cues) return 2;
    for (const vostek::CueMark& c : *cues) std::printf("%u %s\n", c.frame, Expected(c.event).c_str());
    return 0;
  }
  if (first == "--effects") {
    for (const Found& f : FindEffects(argv[2], seconds, unexplained))
      std::printf("%zu %s\n", f.frame, NameOf(f.effect).c_str());
    return 0;
  }
  const std::vector<Found> found = FindEffects(argv[1], seconds, unexplained);
  const auto cues = ReadCues(argv[2]);
  if (!cues) return 2;

  // Effects that start in one buffer came from cues of one moment, in any order.
  std::map<std::size_t, std::multiset<std::string>> heard;
  for (const Found& f : found) heard[f.frame].insert(NameOf(f.effect));
  bool agree = true;
  std::size_t next = 0;
  for (const auto& [frame, names] : heard) {
    std::multiset<std::string> wanted;
    for (std::size_t k = 0; k < names.size() && next + k < cues->size(); ++k)
      wanted.insert(Expected((*cues)[next + k].event));
    for (const std::string& name : names) {
      const bool match = wanted.contains(name);
      std::printf("%zu %.1f ms %s%s\n", frame, 1000.0 * static_cast<double>(frame) / vostek::kSoundRate, name.c_str(),
                  match ? "" : "  <- not the next cue's");
      agree = agree && match;
    }
    next += names.size();
  }
  std::printf("%zu effects heard in %.1f s, %zu cues recorded; left unexplained: %.2g of the energy\n", found.size(),
              seconds, cues->size(), unexplained);
  if (found.size() != cues->size()) {
    std::printf("the effects heard and the cues recorded differ in number\n");
    agree = false;
  }
  return agree ? 0 : 1;
}
