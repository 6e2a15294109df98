// The first rounds' rat cue: on while a cued rat is on the screen, on its side,
// off once it is shot or the round ends, never again after three ground targets
// shot; the pause's marks pass through, and the last screen gets its hint.
#include "backends/overlay/coaching_host.h"

#include <gtest/gtest.h>

#include <vector>

#include "backends/scripted/scripted_host.h"

namespace vostek {
namespace {

// The second value is the target's kind: 3 walks in from the left and 4 from the right, the two
// ground kinds, while 1 is an upper target. The coach can tell the sides apart only by this
// number.
constexpr GameEvent kLeftIn{GameCue::GroundTargetIn, 3}, kRightIn{GameCue::GroundTargetIn, 4};
constexpr GameEvent kLeftHit{GameCue::Hit, 3}, kRightHit{GameCue::Hit, 4}, kDuckHit{GameCue::Hit, 1};
constexpr GameEvent kCaught{GameCue::Caught, 0}, kTimeUp{GameCue::TimeUp, 0}, kShot{GameCue::Shot, 0};

// The two rat flags expected in the last overlay shown, after all the events of a case.
struct RatCues {
  bool left, right;
};

TEST(CoachingHost, CuesEachRatUntilItIsShotOrTheRoundEnds) {
  struct Case {
    const char* name;
    int shotBefore;  // ground targets the player had shot before
    std::vector<GameEvent> cues;
    RatCues after;
    int shotAfter;
  };
  // Two rats in from the left and one hit leave the left cue on, so rats must be counted for each
  // side; a single flag would go off too early. With two shot before, the next hit makes three,
  // and the rat that then comes from the right lights nothing.
  const Case cases[] = {
      {"a rat from the left", 0, {kLeftIn}, {true, false}, 0},
      {"a rat from the right", 0, {kRightIn}, {false, true}, 0},
      {"shot: the cue goes", 0, {kLeftIn, kShot, kLeftHit}, {false, false}, 1},
      {"one of two from the left shot", 0, {kLeftIn, kLeftIn, kLeftHit}, {true, false}, 1},
      {"both sides, the right one shot", 0, {kLeftIn, kRightIn, kRightHit}, {true, false}, 1},
      {"a duck shot changes nothing", 0, {kLeftIn, kDuckHit}, {true, false}, 0},
      {"a catch ends the round's cues", 0, {kLeftIn, kRightIn, kCaught}, {false, false}, 0},
      {"so does the time up", 0, {kRightIn, kTimeUp}, {false, false}, 0},
      {"the third ground target shot", 2, {kLeftIn, kLeftHit, kRightIn}, {false, false}, 3},
      {"three shot before: no cue", 3, {kLeftIn, kRightIn}, {false, false}, 3},
      {"a ground hit with no cued rat still counts", 0, {kRightHit}, {false, false}, 1},
  };
  for (const Case& c : cases) {
    ScriptedHost window{CivilDate{1997, 3, 5}, 12, 0, 0};
    HostSettings settings{true, c.shotBefore};
    int kept = 0;
    // The coach raises the count in this settings object itself, which is why the test can read it
    // back below; the callback tells that there is something new to keep.
    CoachingHost coach(window, settings, [&kept] { ++kept; });
    for (const GameEvent& e : c.cues) coach.Cue(e);
    // A case may end without a single overlay sent, as when three were shot before; that counts as
    // no cue, and back() must not be called on an empty list.
    const HostOverlay shown = window.Overlays().empty() ? HostOverlay{} : window.Overlays().back().overlay;
    EXPECT_EQ(shown.ratFromLeft, c.after.left) << c.name;
    EXPECT_EQ(shown.ratFromRight, c.after.right) << c.name;
    EXPECT_EQ(settings.groundTargetsShot, c.shotAfter) << c.name;
    // One call for each ground hit: from 2 to 3 is one, and a duck hit or a catch gives none.
    EXPECT_EQ(kept, c.shotAfter - c.shotBefore) << c.name << ": each new count is kept";
  }
}

TEST(CoachingHost, ThePausesMarksPassThroughWithTheCue) {
  ScriptedHost window{CivilDate{1997, 3, 5}, 12, 0, 0};
  HostSettings settings;
  CoachingHost coach(window, settings, nullptr);
  coach.Cue(kLeftIn);
  HostOverlay paused;
  paused.paused = true;
  // This overlay has no rat flag set, so the cue seen below must be added by the coach from what
  // it remembers.
  coach.ShowOverlay(paused);
  ASSERT_FALSE(window.Overlays().empty());
  EXPECT_TRUE(window.Overlays().back().overlay.paused);
  EXPECT_TRUE(window.Overlays().back().overlay.ratFromLeft);
  // An empty overlay takes away the pause mark only; the rat is still unshot, so its cue stays.
  coach.ShowOverlay(HostOverlay{});
  EXPECT_FALSE(window.Overlays().back().overlay.paused);
  EXPECT_TRUE(window.Overlays().back().overlay.ratFromLeft);
}

TEST(CoachingHost, TheLastScreenHintsThatAKeyClosesIt) {
  ScriptedHost window{CivilDate{1997, 3, 5}, 12, 0, 0};
  HostSettings settings;
  CoachingHost coach(window, settings, nullptr);
  coach.Cue(kRightIn);
  // No hit, catch or time up came before, so holding the last screen must itself drop the cue.
  coach.HoldLastScreen();
  ASSERT_FALSE(window.Overlays().empty());
  EXPECT_TRUE(window.Overlays().back().overlay.closeHint);
  EXPECT_FALSE(window.Overlays().back().overlay.ratFromRight);
}

}  // namespace
}  // namespace vostek
