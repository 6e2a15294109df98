// The pause in front of a scripted host: what the game sees of the clock and of
// the events while the machine is suspended, held keys, the help card at the
// start, focus changes, and the cue that the game waits for Enter.

#include "backends/overlay/pausing_host.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "backends/scripted/scripted_host.h"

namespace vostek {
namespace {

constexpr std::int64_t kMs = 1000, kSecond = 1000000;

// An event as the game got it, at the game's moment.
struct Seen {
  std::int64_t gameMicros;
  HostEvent event;
};

class Pause : public ::testing::Test {
 protected:
  // Runs the host clock to `hostMicros`, taking every event the game is given.
  void RunTo(std::int64_t hostMicros) {
    for (;;) {
      HostEvent e;
      while (pausing().NextEvent(e)) seen.push_back({pausing().NowMicros(), e});
      if (host.Now() >= hostMicros) return;
      host.IdleUntil(hostMicros);
    }
  }
  PausingHost& pausing() {
    if (!pausing_) pausing_.emplace(host, options);
    return *pausing_;
  }
  void Event(std::int64_t micros, HostEvent::Type type) {
    host.At(micros, HostEvent{type, HostKey::Unknown, 0, false, 0});
  }
  int Count(HostEvent::Type type, HostKey key = HostKey::Unknown) const {
    int n = 0;
    for (const Seen& s : seen) n += s.event.type == type && (key == HostKey::Unknown || s.event.key == key);
    return n;
  }

  ScriptedHost host{CivilDate{1997, 3, 5}, 12, 0, 0};
  PauseOptions options;
  std::optional<PausingHost> pausing_;
  std::vector<Seen> seen;
};

TEST_F(Pause, TheClockStandsStillAndNothingIsDeliveredWhileSuspended) {
  host.Press(1 * kSecond, HostKey::F1);
  // While suspended: text without a key, a release, a host repeat. None goes
  // on, and nobody gets them.
  host.At(3 * kSecond, HostEvent{HostEvent::Type::Text, HostKey::Unknown, 0, false, U'j'});
  host.At(4 * kSecond, HostEvent{HostEvent::Type::KeyUp, HostKey::Left, 77, false, 0});
  host.At(5 * kSecond, HostEvent{HostEvent::Type::KeyDown, HostKey::Left, 77, true, 0});
  host.Press(11 * kSecond, HostKey::Character, U'x');  // goes on; nobody gets it either
  host.Press(12 * kSecond, HostKey::Character, U'y');
  RunTo(2 * kSecond);
  EXPECT_TRUE(pausing().Suspended());
  EXPECT_TRUE(pausing().Overlay().helpCard);
  EXPECT_EQ(pausing().NowMicros(), 1 * kSecond);
  RunTo(10 * kSecond);
  EXPECT_EQ(pausing().NowMicros(), 1 * kSecond);
  RunTo(11 * kSecond + 500 * kMs);
  EXPECT_FALSE(pausing().Suspended());
  EXPECT_FALSE(pausing().Overlay().helpCard);
  EXPECT_EQ(pausing().NowMicros(), 1 * kSecond + 500 * kMs);
  EXPECT_EQ(pausing().SuspendedMicros(), 10 * kSecond);
  RunTo(13 * kSecond);
  // Only y, pressed after the pause, at its game moment (its key-down, text, key-up).
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].event.type, HostEvent::Type::KeyDown);
  EXPECT_EQ(seen[1].event.character, U'y');
  EXPECT_EQ(seen[0].gameMicros, 2 * kSecond);
  EXPECT_EQ(seen[2].event.type, HostEvent::Type::KeyUp);
  // The local time the game reads follows its own clock.
  EXPECT_EQ(pausing().LocalNow().atMicros, pausing().NowMicros());
}

TEST_F(Pause, PauseKeyShowsTheMarkAndAnyKeyGoesOn) {
  host.Press(1 * kSecond, HostKey::Pause);
  host.Press(2 * kSecond, HostKey::Pause);  // Pause again goes on too
  host.Press(3 * kSecond, HostKey::Pause);
  host.Press(4 * kSecond, HostKey::Enter);
  RunTo(1500 * kMs);
  EXPECT_TRUE(pausing().Overlay().paused);
  EXPECT_FALSE(pausing().Overlay().helpCard);
  RunTo(2500 * kMs);
  EXPECT_FALSE(pausing().Suspended());
  RunTo(5 * kSecond);
  EXPECT_FALSE(pausing().Suspended());
  EXPECT_TRUE(seen.empty());  // neither Pause nor the Enter that went on
  EXPECT_EQ(pausing().NowMicros(), 5 * kSecond - 2 * kSecond);
}

TEST_F(Pause, AKeyHeldWhenThePauseStartsIsLetGo) {
  host.Press(500 * kMs, HostKey::Left, 0, 5 * kSecond);  // held until 5.5 s
  host.Press(1 * kSecond, HostKey::F1);
  host.Press(3 * kSecond, HostKey::Character, U'q');
  RunTo(8 * kSecond);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].event.type, HostEvent::Type::KeyDown);
  EXPECT_EQ(seen[1].event.type, HostEvent::Type::KeyUp);
  EXPECT_EQ(seen[1].event.physical, seen[0].event.physical);
  EXPECT_EQ(seen[1].gameMicros, 1 * kSecond);  // let go as the machine stopped
}

TEST_F(Pause, FunctionKeysOfThePauseNeverReachTheGame) {
  // As while a name is typed: F1 and Pause type nothing, their repeats neither.
  host.Press(1 * kSecond, HostKey::F1);
  host.At(1200 * kMs, HostEvent{HostEvent::Type::KeyDown, HostKey::F1, static_cast<int>(HostKey::F1), true, 0});
  host.Press(2 * kSecond, HostKey::F1);
  host.Press(3 * kSecond, HostKey::Pause);
  host.Press(4 * kSecond, HostKey::Pause);
  RunTo(5 * kSecond);
  EXPECT_TRUE(seen.empty());
}

TEST_F(Pause, HelpAtTheStartWaitsForAKey) {
  options.helpAtStart = true;
  host.Press(4 * kSecond, HostKey::Escape);
  host.Press(5 * kSecond, HostKey::Escape);
  EXPECT_TRUE(pausing().Overlay().helpCard);
  ASSERT_FALSE(host.Overlays().empty());
  EXPECT_TRUE(host.Overlays().front().overlay.helpCard);
  RunTo(6 * kSecond);
  EXPECT_EQ(Count(HostEvent::Type::KeyDown, HostKey::Escape), 1);
  EXPECT_EQ(pausing().NowMicros(), 2 * kSecond);
  EXPECT_FALSE(host.Overlays().back().overlay.helpCard);
}

TEST_F(Pause, FocusLossPausesUnlessTurnedOff) {
  for (bool pauseOnFocusLoss : {true, false}) {
    SCOPED_TRACE(pauseOnFocusLoss);
    seen.clear();
    host = ScriptedHost{CivilDate{1997, 3, 5}, 12, 0, 0};
    pausing_.reset();
    options.pauseOnFocusLoss = pauseOnFocusLoss;
    // The focus lost and regained fifty times in half a second, keys among them.
    for (int i = 0; i < 50; ++i) {
      Event(1 * kSecond + i * 10 * kMs, HostEvent::Type::FocusLost);
      Event(1 * kSecond + i * 10 * kMs + 5 * kMs, HostEvent::Type::FocusGained);
      if (i % 10 == 0) host.Press(1 * kSecond + i * 10 * kMs + 7 * kMs, HostKey::Character, U'a', 1 * kMs);
    }
    RunTo(3 * kSecond);
    if (pauseOnFocusLoss) {
      // Every key went on from a pause and went to nobody; the game lost no
      // time to the flapping: its clock stood still while suspended.
      EXPECT_EQ(Count(HostEvent::Type::KeyDown) + Count(HostEvent::Type::Text) + Count(HostEvent::Type::KeyUp), 0);
      EXPECT_TRUE(pausing().Suspended());
      EXPECT_LE(pausing().NowMicros(), 1 * kSecond + 500 * kMs);
    } else {
      EXPECT_EQ(Count(HostEvent::Type::KeyDown), 5);
      EXPECT_EQ(Count(HostEvent::Type::Text), 5);
      EXPECT_EQ(Count(HostEvent::Type::KeyUp), 5);
      EXPECT_EQ(Count(HostEvent::Type::FocusLost) + Count(HostEvent::Type::FocusGained), 0);
      EXPECT_FALSE(pausing().Suspended());
      EXPECT_EQ(pausing().NowMicros(), 3 * kSecond);
    }
  }
}

TEST_F(Pause, ClosingTheWindowEndsEvenASuspendedRun) {
  host.Press(1 * kSecond, HostKey::F1);
  host.Quit(2 * kSecond);
  RunTo(3 * kSecond);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].event.type, HostEvent::Type::Quit);
}

TEST_F(Pause, TheEnterCueShowsAMomentIntoAWait) {
  options.enterCueDelayMicros = 2 * kSecond;
  RunTo(1 * kSecond);
  pausing().SetWaitingForEnter(true);
  RunTo(2 * kSecond);
  EXPECT_FALSE(pausing().Overlay().enterCue);
  // Idling wakes the game when the cue is due.
  pausing().IdleUntil(10 * kSecond);
  EXPECT_EQ(host.Now(), 3 * kSecond);
  EXPECT_TRUE(pausing().Overlay().enterCue);
  EXPECT_TRUE(host.Overlays().back().overlay.enterCue);
  pausing().SetWaitingForEnter(false);
  EXPECT_FALSE(pausing().Overlay().enterCue);
  EXPECT_FALSE(host.Overlays().back().overlay.enterCue);
  ASSERT_EQ(host.EnterWaits().size(), 2u);
}

// The cue is due a moment of game time into the wait, however long the machine
// was suspended before or during it: the host wakes the game at that moment.
TEST_F(Pause, TheEnterCueCountsGameTimeAfterPauses) {
  struct Suspension {
    std::int64_t pauseAt, goOnAt;  // host time of the Pause key and of the key that goes on
  };
  struct Case {
    const char* name;
    std::vector<Suspension> pauses;
    std::int64_t waitAt;  // host time the wait for Enter begins
    std::int64_t cueAt;   // host time the cue is due
  };
  const Case cases[] = {
      {"no pause", {}, 1 * kSecond, 3 * kSecond},
      {"a pause before the wait", {{1 * kSecond, 6 * kSecond}}, 7 * kSecond, 9 * kSecond},
      {"a pause during the wait", {{2 * kSecond, 5 * kSecond}}, 1 * kSecond, 6 * kSecond},
      {"pauses before and during", {{1 * kSecond, 2 * kSecond}, {4 * kSecond, 8 * kSecond}}, 3 * kSecond, 9 * kSecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = ScriptedHost{CivilDate{1997, 3, 5}, 12, 0, 0};
    pausing_.reset();
    options.enterCueDelayMicros = 2 * kSecond;
    for (const Suspension& p : c.pauses) {
      host.Press(p.pauseAt, HostKey::Pause);
      host.Press(p.goOnAt, HostKey::Character, U'x');
    }
    RunTo(c.waitAt);
    pausing().SetWaitingForEnter(true);
    RunTo(c.cueAt - kMs);
    EXPECT_FALSE(pausing().Overlay().enterCue);
    // The game idles as it waits; the host wakes it when the cue is due.
    for (int idles = 0; idles < 100 && !pausing().Overlay().enterCue && host.Now() < c.cueAt + kSecond; ++idles) {
      HostEvent e;
      while (pausing().NextEvent(e)) {
      }
      pausing().IdleUntil(pausing().NowMicros() + 10 * kSecond);
    }
    EXPECT_TRUE(pausing().Overlay().enterCue);
    EXPECT_EQ(host.Now(), c.cueAt);
  }
}

}  // namespace
}  // namespace vostek
