// A real SdlHost on SDL's dummy video driver with a virtual gamepad plugged in
// while it runs: the pad turns and fires through the host's events, types
// nothing while a line is typed; Print Screen saves the picture on view and is
// never passed on.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

#include "backends/sdl/sdl_host.h"
#include "tests/support/files.h"
#include "tests/support/frames.h"

namespace vostek {
namespace {

// Feeds input to SDL, through a virtual joystick or pushed events, and checks what the host makes
// of it. Drain calls NextEvent until nothing is left, so it both runs the host's handling and
// collects the results. SetUp puts the pictures folder and the SDL hints in place before the host
// is made, then drains start-up events so that each test counts only its own. A test that uses
// joystick_ must call PlugIn first.
class SdlHostPadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_PICTURES_DIR", (pictures_.Path() / "Pictures").c_str(), 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // The dummy window never has the focus, and SDL drops a pad's input to an
    // unfocused window.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    try {
      host_ = std::make_unique<SdlHost>();
    } catch (const std::runtime_error& e) {
      GTEST_SKIP() << "no dummy video: " << e.what();
    }
    Drain();
  }
  void TearDown() override {
    // Closed while the host still exists; null in a test that never plugged a pad in.
    if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
    host_.reset();
  }
  std::vector<HostEvent> Drain() {
    std::vector<HostEvent> events;
    HostEvent e;
    while (host_->NextEvent(e)) events.push_back(e);
    return events;
  }
  void PlugIn() {
    // The axis and button counts are those of a game controller, so the SDL_CONTROLLER_BUTTON
    // constants serve as button numbers below.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(device);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    EXPECT_TRUE(Drain().empty());
  }

  test::TempFolder pictures_;
  std::unique_ptr<SdlHost> host_;
  SDL_Joystick* joystick_ = nullptr;
};

TEST_F(SdlHostPadTest, APadPluggedInTurnsAndFires) {
  PlugIn();
  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
  // Setting a virtual button only stores its state; SDL turns it into an event at its next
  // joystick update, which happens during the drain.
  auto events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, HostEvent::Type::KeyDown);
  EXPECT_EQ(events[0].key, HostKey::Right);

  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, 1);
  events = Drain();
  // Right is still held, so a count of two also shows that it adds nothing to this drain. A gives
  // a key event and then the space as text.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, HostKey::Character);
  EXPECT_EQ(events[1].type, HostEvent::Type::Text);
  EXPECT_EQ(events[1].character, U' ');
  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, 0);
  Drain();

  host_->SetTextEntry(true);
  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_B, 1);
  EXPECT_TRUE(Drain().empty()) << "B typed into a line";
  host_->SetTextEntry(false);
}

TEST_F(SdlHostPadTest, PrintScreenSavesThePictureAndIsNotPassedOn) {
  std::vector<std::uint8_t> pixels(320 * 200, 1);
  std::array<Rgb6, 256> palette{};
  palette[1] = {63, 0, 0};
  // The picture must be presented before the key arrives, since the key saves what is on view.
  host_->Present(test::GraphicsFrame(pixels.data(), palette.data()));

  for (const bool down : {true, false}) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_PRINTSCREEN;
    e.key.keysym.sym = SDLK_PRINTSCREEN;
    SDL_PushEvent(&e);
  }
  ::testing::internal::CaptureStdout();
  // The key is handled inside this drain, so the message is printed here and the capture has to
  // surround it.
  const auto events = Drain();
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(events.empty());
  const auto folder = pictures_.Path() / "Pictures";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << said;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  // Press and release were both sent, so one file means that only one of them saves.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".png");
  EXPECT_EQ(said, "Screenshot saved: " + files[0].string() + "\n");
}

}  // namespace
}  // namespace vostek
