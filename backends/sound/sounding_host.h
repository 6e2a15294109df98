#pragma once
// A host in front of another that answers the game's cues with sound: each cue
// starts its effect on the audio device, F2 turns sound on and off (the game
// never sees F2), and a device that cannot be opened, or goes away during play,
// leaves the game playing in silence without a word.

#include <cstdint>
#include <functional>
#include <memory>

#include "backends/sound/sound_device.h"
#include "backends/sound/sound_engine.h"
#include "backends/sound/sound_latency.h"
#include "platform/host/host_decorator.h"

namespace vostek {

struct SoundSetup {
  bool on = true;          // sound from the start
  SoundDeviceOpener open;  // the host's audio device
  // Told the player's choice each time F2 changes it, to keep it.
  std::function<void(bool on)> keep;
  bool measure = false;  // note each cue's times (SoundLatency)
};

class SoundingHost : public HostDecorator {
 public:
  SoundingHost(Host& inner, SoundSetup setup);
  ~SoundingHost() override;
  SoundingHost(const SoundingHost&) = delete;
  SoundingHost& operator=(const SoundingHost&) = delete;

  // The player's choice.
  bool On() const { return on_; }
  // A device is open and plays.
  bool Sounding() const { return device_ != nullptr; }

  // The inner host's events, less F2's presses, repeats and releases; a press
  // turns sound on or off.
  bool NextEvent(HostEvent& event) override;
  void Present(const FrameView& frame) override;
  // Starts the cue's effect when sound is on, then tells the inner host.
  void Cue(const GameEvent& event) override;

  // Waits, sleeping, until what sounds has played out, or `limitMicros` at
  // the most: the end of a watched replay lets the farewell's flourish ring.
  // Returns at once when the window was closed.
  void PlayOut(std::int64_t limitMicros = 2000000);

  // The cues' times so far (with `measure`).
  const SoundLatency& Latency();
  // The --timing report's line: the latency, or why there was none.
  std::string TimingReport();

 private:
  void Open();
  void Close();
  void TakeReports();

  SoundSetup setup_;
  bool on_;
  SoundLatency latency_;
  int bufferFrames_ = 0;
  bool closed_ = false;                  // the window was closed (a Quit went by)
  std::unique_ptr<SoundEngine> engine_;  // made when sound first opens; outlives the device
  std::unique_ptr<SoundDevice> device_;
};

}  // namespace vostek
