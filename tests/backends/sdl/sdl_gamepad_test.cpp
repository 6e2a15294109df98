// Gamepads as keys, with SDL's virtual joystick as the pad: plugged in while the
// game runs, its d-pad, stick and buttons become the game's keys; pulled out, it
// lets go of what it held.

#include "backends/sdl/sdl_gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vostek {
namespace {

// Tests change the virtual pad's state, then call Pump, which carries the resulting SDL events
// through Gamepads and returns the keys as text to compare.
class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // Made only once SDL is running; the optional allows that, and lets TearDown destroy it before
    // SDL_Quit.
    pads_.emplace();
  }
  void TearDown() override {
    // PullOut sets joystick_ to null, so a pad already pulled out is not closed a second time.
    if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
    pads_.reset();
    SDL_Quit();
  }

  // A pad plugged in: a virtual game controller with every button and axis.
  void PlugIn() {
    device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device_, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(device_);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    // This Pump hands the pads the event of the new device. It must produce no key, and only after
    // it is the pad counted as connected.
    EXPECT_TRUE(Pump().empty());
    EXPECT_EQ(pads_->Connected(), 1u);
  }
  // Gamepads hears of the removal with the next Pump, which is where the keys let go appear.
  void PullOut() {
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    SDL_JoystickDetachVirtual(device_);
  }

  // Every key event the pending SDL events mean, as text: "down Left", "text ' '".
  std::vector<std::string> Pump() {
    // State set on the virtual pad becomes SDL events when the joysticks are updated.
    SDL_JoystickUpdate();
    std::vector<std::string> seen;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      // One SDL event can mean several key events; Translate fills the first n places and the rest
      // are not read.
      std::array<HostEvent, Gamepads::kMaxEvents> out;
      const std::size_t n = pads_->Translate(event, out);
      for (std::size_t i = 0; i < n; ++i) seen.push_back(Describe(out[i]));
    }
    return seen;
  }
  // The cast to char holds for the ASCII characters these tests expect. A key without a name here
  // becomes "?", so an unexpected one shows up as a mismatch.
  static std::string Describe(const HostEvent& e) {
    if (e.type == HostEvent::Type::Text) return "text '" + std::string(1, static_cast<char>(e.character)) + "'";
    const char* key = e.key == HostKey::Left        ? "Left"
                      : e.key == HostKey::Right     ? "Right"
                      : e.key == HostKey::Enter     ? "Enter"
                      : e.key == HostKey::Character ? "char"
                                                    : "?";
    return std::string(e.type == HostEvent::Type::KeyDown ? "down " : "up ") + key;
  }
  // This only sets the state; the press or release is seen at the next Pump.
  void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
  void Stick(int x) { SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x)); }

  std::optional<Gamepads> pads_;
  int device_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

using Keys = std::vector<std::string>;

TEST_F(GamepadTest, DpadAndButtonsAreTheGamesKeys) {
  PlugIn();
  struct Step {
    const char* name;
    SDL_GameControllerButton button;
    bool down;
    Keys keys;
  };
  const Step steps[] = {
      {"d-pad left pressed", SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, {"down Left"}},
      {"d-pad left let go", SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, {"up Left"}},
      {"d-pad right pressed", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, {"down Right"}},
      {"d-pad right let go", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false, {"up Right"}},
      {"A fires", SDL_CONTROLLER_BUTTON_A, true, {"down char", "text ' '"}},
      {"A let go", SDL_CONTROLLER_BUTTON_A, false, {"up char"}},
      {"B is N", SDL_CONTROLLER_BUTTON_B, true, {"down char", "text 'n'"}},
      {"B let go", SDL_CONTROLLER_BUTTON_B, false, {"up char"}},
      {"Start is Enter", SDL_CONTROLLER_BUTTON_START, true, {"down Enter"}},
      {"Start let go", SDL_CONTROLLER_BUTTON_START, false, {"up Enter"}},
      {"Y means nothing", SDL_CONTROLLER_BUTTON_Y, true, {}},
  };
  // The steps share one pad and build on each other: each release needs the press before it. A
  // press of A gives two events, key and text, but its release gives one.
  for (const Step& s : steps) {
    Button(s.button, s.down);
    EXPECT_EQ(Pump(), s.keys) << s.name;
  }
}

TEST_F(GamepadTest, TheStickTurnsPastItsDeadZoneAndLetsGoInsideIt) {
  PlugIn();
  struct Step {
    int x;
    Keys keys;
  };
  // The two thresholds keep a stick resting near the edge from pressing and releasing over and
  // over: a turn starts at kStickPress and ends only below kStickRelease. The extremes -32768 and
  // 32767 are the ends of the 16-bit axis, and crossing over must let go of Left before Right goes
  // down.
  const Step steps[] = {
      {kStickPress - 1, {}},  // inside the dead zone
      {kStickPress, {"down Right"}},
      {kStickRelease, {}},  // between the two: still held
      {kStickRelease - 1, {"up Right"}},
      {-32768, {"down Left"}},
      {32767, {"up Left", "down Right"}},  // flicked across
      {0, {"up Right"}},
  };
  for (const Step& s : steps) {
    Stick(s.x);
    EXPECT_EQ(Pump(), s.keys) << "x " << s.x;
  }
  // The d-pad and the stick hold Left together: it is let go when both are.
  Stick(-20000);
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  // Two sources pressed before one Pump still give a single key down.
  EXPECT_EQ(Pump(), Keys{"down Left"});
  Stick(0);
  // The stick is centred but the d-pad still holds Left, so nothing is let go yet.
  EXPECT_EQ(Pump(), Keys{});
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_EQ(Pump(), Keys{"up Left"});
}

TEST_F(GamepadTest, WhileANameIsTypedAAndBTypeNothing) {
  PlugIn();
  pads_->SetTextEntry(true);
  Button(SDL_CONTROLLER_BUTTON_A, true);
  Button(SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_EQ(Pump(), Keys{});
  // Both buttons are still down as typing ends; the change of mode must not turn them into late
  // presses.
  pads_->SetTextEntry(false);
  Button(SDL_CONTROLLER_BUTTON_A, false);  // the release of a press that gave nothing
  EXPECT_EQ(Pump(), Keys{});
  Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  EXPECT_EQ(Pump(), Keys{"down Right"}) << "turning goes on";
  Button(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_EQ(Pump(), Keys{"down Enter"}) << "Enter goes on";
}

TEST_F(GamepadTest, APadPulledOutLetsGoAndAnotherCanComeIn) {
  PlugIn();
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_EQ(Pump(), Keys{"down Left"});
  Button(SDL_CONTROLLER_BUTTON_A, true);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(Pump(), (Keys{"down char", "text ' '"}));
  PullOut();
  Keys released = Pump();
  // Sorted because the test does not depend on the order in which the held keys are let go.
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (Keys{"up Left", "up char"}));
  EXPECT_EQ(pads_->Connected(), 0u);
  PlugIn();
  // A was still down when the first pad went. A full new press here shows that nothing of that
  // hold is kept for the next pad.
  Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Pump(), (Keys{"down char", "text ' '"}));
}

}  // namespace
}  // namespace vostek
