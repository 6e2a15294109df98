#pragma once
// The desktop's audio device: SDL's, playing a sound engine at 48 kHz in float
// stereo, with buffers short enough that an effect is heard within a few
// milliseconds of its cue.

#include <memory>

#include "backends/sound/sound_device.h"

namespace vostek {

// The frames of one buffer asked of the device: 512 at 48 kHz is 10.7 ms, so
// an effect reaches the device within 11 ms of its cue, and the device's thread
// wakes 94 times a second (at 256 frames it woke twice as often, for twice the
// CPU: bench/sound_cpu.sh).
inline constexpr int kSoundBufferFrames = 512;

// SDL's default audio device (or the driver SDL_AUDIODRIVER names) playing
// `engine`; none, without a word, when SDL's audio or the device cannot start.
std::unique_ptr<SoundDevice> OpenSdlSound(SoundEngine& engine);

}  // namespace vostek
