#pragma once
// What plays a sound engine's mix: an audio device of the host's (SDL's on the
// desktop), opened by a function the host gives, so that the sound knows no
// audio library and tests can stand a fake one in.

#include <functional>
#include <memory>

namespace vostek {

class SoundEngine;

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;  // stops the device's thread: the engine is no longer used
  // The device went away (unplugged, its server gone): nothing it is given is heard.
  virtual bool Lost() = 0;
  // The frames of one buffer the device asks the engine to fill.
  virtual int BufferFrames() const = 0;
};

// Opens a device that plays `engine`; none when there is no device to play on.
// The engine outlives the device.
using SoundDeviceOpener = std::function<std::unique_ptr<SoundDevice>(SoundEngine& engine)>;

}  // namespace vostek
