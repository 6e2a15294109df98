#pragma once
// A host in front of the window that teaches what ends a round: until the player
// has shot kGroundTargetsTaught ground targets, a rat that comes in gets a cue at
// the edge it comes from (HostOverlay::ratFromLeft, ratFromRight) until it is
// shot or the round ends. When the last screen waits for its key it adds the
// hint that a key closes it. It draws over the picture as the pause does (the
// pause's overlay passes through it); the game cannot tell.

#include <array>
#include <functional>

#include "backends/overlay/host_settings.h"
#include "platform/host/host_decorator.h"

namespace vostek {

class CoachingHost : public HostDecorator {
 public:
  // `settings` is the player's: its count of ground targets shot goes up here,
  // and `changed` is called each time, to keep it.
  CoachingHost(Host& inner, HostSettings& settings, std::function<void()> changed);

  void Cue(const GameEvent& event) override;
  // The overlay of a host in front (the pause), with this one's cues added.
  void ShowOverlay(const HostOverlay& overlay) override;
  void HoldLastScreen() override;

 private:
  void Show();
  HostSettings& settings_;
  std::function<void()> changed_;
  HostOverlay outer_;
  HostOverlay shown_;
  std::array<int, 2> ratsIn_{};  // cued rats on the screen: from the left, from the right
  bool closeHint_ = false;
};

}  // namespace vostek
