// Cues to effects, F2 to on and off, a lost device to silence.
#include "backends/sound/sounding_host.h"

#include <chrono>
#include <thread>

namespace vostek {

// Stands between the game and an inner host, playing each cue's effect before passing the cue on,
// and taking F2 out of the events to open or close the device. The engine is made once and kept
// while devices come and go. Reports of started effects come back through the engine and are
// drained on the game's side: at a cue, after a close and before the latency is read.
SoundingHost::SoundingHost(Host& inner, SoundSetup setup)
    : HostDecorator(inner), setup_(std::move(setup)), on_(setup_.on) {
  if (on_) Open();
}

SoundingHost::~SoundingHost() { Close(); }

void SoundingHost::Open() {
  if (!setup_.open) return;
  if (!engine_) engine_ = std::make_unique<SoundEngine>();
  // No device is open at this point, so nothing else uses the engine while it is reset.
  engine_->Reset();
  device_ = setup_.open(*engine_);
  if (device_) bufferFrames_ = device_->BufferFrames();
}

void SoundingHost::Close() {
  device_.reset();  // the device's thread has ended: every report it made is in the ring
  TakeReports();
}

bool SoundingHost::NextEvent(HostEvent& event) {
  while (Inner().NextEvent(event)) {
    closed_ = closed_ || event.type == HostEvent::Type::Quit;
    const bool key = event.type == HostEvent::Type::KeyDown || event.type == HostEvent::Type::KeyUp;
    if (!key || event.key != HostKey::F2) return true;
    if (event.type == HostEvent::Type::KeyDown && !event.repeat) {
      on_ = !on_;
      if (on_) {
        Open();
      } else {
        Close();
      }
      if (setup_.keep) setup_.keep(on_);
    }
  }
  return false;
}

void SoundingHost::Present(const FrameView& frame) {
  Inner().Present(frame);
  if (setup_.measure) latency_.Presented(SoundClockMicros());
}

void SoundingHost::Cue(const GameEvent& event) {
  // on_ keeps the player's choice after a loss, so the next F2 turns sound off and the one after
  // opens a device again.
  if (device_ && device_->Lost()) Close();
  if (device_) {
    TakeReports();
    if (const auto effect = EffectOfCue(event)) {
      const std::uint32_t request = setup_.measure ? latency_.Cued(SoundClockMicros()) : 0;
      engine_->Play(*effect, request);
    }
  }
  Inner().Cue(event);
}

void SoundingHost::TakeReports() {
  if (!engine_) return;
  SoundStarted started;
  // Drained even when nothing is measured, so that old reports do not pile up.
  while (engine_->TakeStarted(started)) {
    if (setup_.measure) latency_.Handed(started.request, started.handedMicros);
  }
}

void SoundingHost::PlayOut(std::int64_t limitMicros) {
  if (closed_) return;  // a closed window ends the run at once
  const std::int64_t until = SoundClockMicros() + limitMicros;
  while (device_ && !device_->Lost() && !engine_->Silent() && SoundClockMicros() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

const SoundLatency& SoundingHost::Latency() {
  TakeReports();
  return latency_;
}

std::string SoundingHost::TimingReport() {
  TakeReports();
  // bufferFrames_ outlives Close, so a device that was opened and has since gone is still
  // reported.
  if (bufferFrames_ == 0) return "sound: no audio device was opened\n";
  return latency_.Report(bufferFrames_, engine_->Rate());
}

}  // namespace vostek
