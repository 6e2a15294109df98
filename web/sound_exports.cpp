// The game's sound effects for the web page, which plays them through WebAudio:
// each effect is made here by the same code as on the desktop (backends/sound),
// at the rate of the page's audio, and handed over once to become an
// AudioBuffer. Panning is in the effect's two channels, as on the desktop.

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "backends/sound/effects.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE int vostek_effect_count() { return vostek::kSoundEffectCount; }

// The effect's name (its SoundEffectInfo's, a literal and so ended by a 0).
EMSCRIPTEN_KEEPALIVE const char* vostek_effect_name(int effect) {
  if (effect < 0 || effect >= vostek::kSoundEffectCount) return "";
  return vostek::InfoOf(static_cast<vostek::SoundEffect>(effect)).name.data();
}

// The effect made at `rate` frames a second: interleaved stereo (left, right),
// `*frames` frames, in memory the caller frees (free); null for no such effect.
EMSCRIPTEN_KEEPALIVE float* vostek_render_effect(int effect, int rate, int* frames) {
  *frames = 0;
  if (effect < 0 || effect >= vostek::kSoundEffectCount || rate < 8000 || rate > 192000) return nullptr;
  const std::vector<float> samples = vostek::RenderEffect(static_cast<vostek::SoundEffect>(effect), rate);
  auto* out = static_cast<float*>(std::malloc(samples.size() * sizeof(float)));
  if (out == nullptr) return nullptr;
  std::memcpy(out, samples.data(), samples.size() * sizeof(float));
  *frames = static_cast<int>(samples.size() / 2);
  return out;
}

}  // extern "C"
