// The host that sounds, with a fake device: F2 turns sound off and on and the
// game never sees it, the choice is told to be kept, cues start their effects
// only while sound is on and always reach the host behind, and a device that
// is missing or goes away leaves the game playing in silence.
#include "backends/sound/sounding_host.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace vostek {
namespace {

// The window behind: events to hand out, cues and frames received.
class FakeWindow : public Host {
 public:
  std::deque<HostEvent> events;
  std::vector<GameEvent> cues;
  int presents = 0;
  std::int64_t NowMicros() override { return 0; }
  LocalTime LocalNow() override { return {}; }
  bool NextEvent(HostEvent& event) override {
    if (events.empty()) return false;
    event = events.front();
    events.pop_front();
    return true;
  }
  void IdleUntil(std::int64_t /*micros*/) override {}
  void Present(const FrameView& /*frame*/) override { ++presents; }
  void WriteConsole(std::string_view /*text*/) override {}
  bool ConsoleInteractive() override { return false; }
  bool TakeConsoleKey() override { return false; }
  void HoldLastScreen() override {}
  void Cue(const GameEvent& event) override { cues.push_back(event); }
};

// What the fake devices share with the test: how many are open, whether the
// open one is lost, and whether a device may be opened at all.
struct Devices {
  int opened = 0, open = 0;
  bool lost = false;
  bool available = true;
  SoundEngine* engine = nullptr;
};

class FakeDevice : public SoundDevice {
 public:
  FakeDevice(Devices& d, SoundEngine& engine) : d_(d) {
    ++d_.opened;
    ++d_.open;
    d_.lost = false;
    d_.engine = &engine;
  }
  ~FakeDevice() override {
    --d_.open;
    d_.engine = nullptr;
  }
  FakeDevice(const FakeDevice&) = delete;
  FakeDevice& operator=(const FakeDevice&) = delete;
  bool Lost() override { return d_.lost; }
  int BufferFrames() const override { return 256; }

 private:
  Devices& d_;
};

SoundDeviceOpener OpenerOf(Devices& d) {
  return [&d](SoundEngine& engine) -> std::unique_ptr<SoundDevice> {
    if (!d.available) return nullptr;
    return std::make_unique<FakeDevice>(d, engine);
  };
}

HostEvent Key(HostEvent::Type type, HostKey key, bool repeat = false) {
  HostEvent e;
  e.type = type;
  e.key = key;
  e.physical = static_cast<int>(key) + 100;
  e.repeat = repeat;
  return e;
}

// The energy of the next buffer the device would play.
double Heard(Devices& d) {
  if (d.engine == nullptr) return 0;
  std::vector<float> out(2 * 256);
  d.engine->Fill(out, 0);
  double e = 0;
  for (const float s : out) e += static_cast<double>(s) * s;
  return e;
}

struct Rig {
  FakeWindow window;
  Devices devices;
  std::vector<bool> kept;
};

std::vector<HostEvent> Drain(Host& host) {
  std::vector<HostEvent> got;
  HostEvent e;
  while (host.NextEvent(e)) got.push_back(e);
  return got;
}

TEST(SoundingHost, F2TurnsSoundOffAndOnAndTheGameNeverSeesIt) {
  Rig rig;
  SoundingHost sound(rig.window, {true, OpenerOf(rig.devices), [&rig](bool v) { rig.kept.push_back(v); }, false});
  EXPECT_TRUE(sound.On());
  EXPECT_EQ(rig.devices.open, 1);
  using T = HostEvent::Type;
  rig.window.events = {Key(T::KeyDown, HostKey::Left),     Key(T::KeyDown, HostKey::F2),
                       Key(T::KeyDown, HostKey::F2, true), Key(T::KeyDown, HostKey::F2, true),
                       Key(T::KeyUp, HostKey::F2),         Key(T::KeyUp, HostKey::Left),
                       Key(T::KeyDown, HostKey::F3)};
  const std::vector<HostEvent> seen = Drain(sound);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].key, HostKey::Left);
  EXPECT_EQ(seen[1].key, HostKey::Left);
  EXPECT_EQ(seen[2].key, HostKey::F3);
  EXPECT_FALSE(sound.On());
  EXPECT_EQ(rig.devices.open, 0) << "no device kept open while sound is off";
  EXPECT_EQ(rig.kept, std::vector<bool>{false});

  rig.window.events = {Key(T::KeyDown, HostKey::F2), Key(T::KeyUp, HostKey::F2)};
  EXPECT_TRUE(Drain(sound).empty());
  EXPECT_TRUE(sound.On());
  EXPECT_EQ(rig.devices.open, 1);
  EXPECT_EQ(rig.devices.opened, 2);
  EXPECT_EQ((rig.kept), (std::vector<bool>{false, true}));
}

TEST(SoundingHost, CuesSoundOnlyWhileOnAndAlwaysGoOn) {
  Rig rig;
  SoundingHost sound(rig.window, {true, OpenerOf(rig.devices), nullptr, false});
  sound.Cue({GameCue::Shot, 0});
  EXPECT_GT(Heard(rig.devices), 0.0);
  for (int k = 0; k < 20; ++k) Heard(rig.devices);  // the shot is over
  sound.Cue({GameCue::Hit, 9});                     // a kind no effect answers: nothing, and no harm
  EXPECT_EQ(Heard(rig.devices), 0.0);
  rig.window.events = {Key(HostEvent::Type::KeyDown, HostKey::F2)};
  Drain(sound);
  sound.Cue({GameCue::Caught, 0});
  EXPECT_EQ(rig.devices.engine, nullptr);
  ASSERT_EQ(rig.window.cues.size(), 3u);
  EXPECT_EQ(rig.window.cues[1], (GameEvent{GameCue::Hit, 9}));
  EXPECT_EQ(rig.window.cues[2], (GameEvent{GameCue::Caught, 0}));
}

TEST(SoundingHost, OffFromTheStartOpensNothing) {
  Rig rig;
  SoundingHost sound(rig.window, {false, OpenerOf(rig.devices), nullptr, false});
  sound.Cue({GameCue::Shot, 0});
  EXPECT_EQ(rig.devices.opened, 0);
  EXPECT_EQ(rig.window.cues.size(), 1u);
  EXPECT_EQ(sound.TimingReport(), "sound: no audio device was opened\n");
}

TEST(SoundingHost, NoDeviceIsSilence) {
  Rig rig;
  rig.devices.available = false;
  SoundingHost sound(rig.window, {true, OpenerOf(rig.devices), nullptr, false});
  EXPECT_TRUE(sound.On());
  EXPECT_FALSE(sound.Sounding());
  sound.Cue({GameCue::Shot, 0});
  EXPECT_EQ(rig.window.cues.size(), 1u);
}

TEST(SoundingHost, ADeviceLostMidRoundLeavesSilence) {
  Rig rig;
  SoundingHost sound(rig.window, {true, OpenerOf(rig.devices), nullptr, false});
  sound.Cue({GameCue::Shot, 0});
  EXPECT_GT(Heard(rig.devices), 0.0);
  rig.devices.lost = true;
  sound.Cue({GameCue::Hit, 1});
  EXPECT_EQ(rig.devices.open, 0) << "a lost device is closed";
  EXPECT_FALSE(sound.Sounding());
  EXPECT_TRUE(sound.On()) << "the player's choice stands";
  for (int i = 0; i < 100; ++i) sound.Cue({GameCue::Shot, 0});
  EXPECT_EQ(rig.window.cues.size(), 102u) << "the game goes on";
  // F2 twice tries the device again.
  rig.window.events = {Key(HostEvent::Type::KeyDown, HostKey::F2), Key(HostEvent::Type::KeyDown, HostKey::F2)};
  Drain(sound);
  EXPECT_TRUE(sound.Sounding());
  sound.Cue({GameCue::Shot, 0});
  EXPECT_GT(Heard(rig.devices), 0.0);
}

TEST(SoundingHost, MeasuresFromTheFrameToTheDevice) {
  Rig rig;
  SoundingHost sound(rig.window, {true, OpenerOf(rig.devices), nullptr, true});
  sound.Cue({GameCue::Shot, 0});
  sound.Present(FrameView{});
  Heard(rig.devices);
  sound.Cue({GameCue::Hit, 2});
  Heard(rig.devices);
  const SoundLatency::Summary s = sound.Latency().Summarize();
  EXPECT_EQ(s.cued, 2u);
  EXPECT_EQ(s.measured, 2u);
  EXPECT_EQ(rig.window.presents, 1);
  EXPECT_NE(sound.TimingReport().find("2 cues, 2 effects handed"), std::string::npos) << sound.TimingReport();
}

}  // namespace
}  // namespace vostek
