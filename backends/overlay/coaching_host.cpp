// The first rounds' rat cue: counted in by the cues of rats coming in, out by
// their hits and the round's end.
#include "backends/overlay/coaching_host.h"

#include <utility>

namespace vostek {

namespace {

// Keeps a count of cued rats for each side from the events passing through, and draws on it to
// extend the overlay that a host in front has set. Cue, ShowOverlay and HoldLastScreen change
// their part of the state and then call Show, which merges the parts and calls the inner host only
// when the result differs from the last one sent.
constexpr std::uint8_t kFromLeft = 3, kFromRight = 4;  // the ground targets' kinds

}  // namespace

CoachingHost::CoachingHost(Host& inner, HostSettings& settings, std::function<void()> changed)
    : HostDecorator(inner), settings_(settings), changed_(std::move(changed)) {}

void CoachingHost::Cue(const GameEvent& event) {
  const bool ground = event.kind == kFromLeft || event.kind == kFromRight;
  // Index 1 also stands for kinds that are no ground target, so a case must test ground before it
  // changes rats.
  int& rats = ratsIn_[event.kind == kFromLeft ? 0 : 1];
  switch (event.cue) {
    case GameCue::GroundTargetIn:
      if (ground && settings_.groundTargetsShot < kGroundTargetsTaught) ++rats;
      break;
    case GameCue::Hit:
      if (!ground) break;
      // Rats that come in once the limit is reached are not counted, so a hit may find the count
      // at zero.
      if (rats > 0) --rats;
      if (settings_.groundTargetsShot < kGroundTargetsTaught) {
        ++settings_.groundTargetsShot;
        if (changed_) changed_();
      }
      break;
    case GameCue::Caught:
    case GameCue::TimeUp:
      ratsIn_ = {};
      break;
    default:
      break;
  }
  Show();
  Inner().Cue(event);
}

void CoachingHost::ShowOverlay(const HostOverlay& overlay) {
  outer_ = overlay;
  Show();
}

void CoachingHost::HoldLastScreen() {
  ratsIn_ = {};
  closeHint_ = true;
  Show();
  Inner().HoldLastScreen();
}

void CoachingHost::Show() {
  HostOverlay overlay = outer_;
  overlay.ratFromLeft = ratsIn_[0] > 0;
  overlay.ratFromRight = ratsIn_[1] > 0;
  overlay.closeHint = closeHint_;
  if (overlay == shown_) return;
  shown_ = overlay;
  Inner().ShowOverlay(overlay);
}

}  // namespace vostek
