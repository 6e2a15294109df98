#pragma once
// The SDL host tests' fixture: a real SdlHost on SDL's dummy video driver (no
// display needed), SDL events pushed as the window system would deliver them,
// and a pixel of an image read by its place.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "backends/sdl/sdl_host.h"

namespace vostek {

inline std::uint32_t At(const std::vector<std::uint32_t>& image, int width, int x, int y) {
  return image[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

// A real SdlHost on the dummy driver (software drawing, no GL); SDL events are pushed as the window
// system would deliver them.
class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    try {
      host_ = std::make_unique<SdlHost>();
    } catch (const std::runtime_error& e) {
      GTEST_SKIP() << "no dummy video: " << e.what();
    }
    HostEvent drain;
    while (host_->NextEvent(drain)) {
    }
  }

  static void PushKey(bool down, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = keycode;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  static void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  std::vector<HostEvent> Drain() {
    std::vector<HostEvent> events;
    HostEvent e;
    while (host_->NextEvent(e)) {
      events.push_back(e);
    }
    return events;
  }

  std::unique_ptr<SdlHost> host_;
};

}  // namespace vostek
