// The sound's own CPU: one buffer of the device (512 frames, 10.7 ms) filled by
// the engine with nothing sounding, with a round's usual one or two effects,
// and with every voice sounding under the limiter; and the effects rendered at
// the start. At 93.75 buffers a second, 1 us a buffer is 0.009% of a core.
#include <benchmark/benchmark.h>

#include <vector>

#include "backends/sound/sound_engine.h"

namespace {

using vostek::SoundEffect;
using vostek::SoundEngine;

constexpr std::size_t kFrames = 512;

// Fills buffer after buffer, starting `effects` again whenever they end.
void Fill(benchmark::State& state, std::vector<SoundEffect> effects) {
  SoundEngine engine;
  std::vector<float> out(2 * kFrames);
  std::vector<std::size_t> left(effects.size(), 0);
  for (auto _ : state) {
    for (std::size_t i = 0; i < effects.size(); ++i) {
      if (left[i] == 0) {
        engine.Play(effects[i], 0);
        left[i] = engine.Bank().Samples(effects[i]).size() / (2 * kFrames) + 1;
      }
      --left[i];
    }
    engine.Fill(out, 0);
    vostek::SoundStarted started;
    while (engine.TakeStarted(started)) {
    }
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_FillSilence(benchmark::State& state) { Fill(state, {}); }
void BM_FillShotAndHit(benchmark::State& state) { Fill(state, {SoundEffect::Shot, SoundEffect::HitTopRow}); }
void BM_FillEveryVoice(benchmark::State& state) {
  std::vector<SoundEffect> all;
  all.reserve(16);
  for (int k = 0; k < 16; ++k) all.push_back(static_cast<SoundEffect>(k % vostek::kSoundEffectCount));
  Fill(state, all);
}
void BM_RenderEveryEffect(benchmark::State& state) {
  for (auto _ : state) {
    const vostek::EffectBank bank;
    benchmark::DoNotOptimize(bank.Samples(SoundEffect::Shot).data());
  }
}

BENCHMARK(BM_FillSilence);
BENCHMARK(BM_FillShotAndHit);
BENCHMARK(BM_FillEveryVoice);
BENCHMARK(BM_RenderEveryEffect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
