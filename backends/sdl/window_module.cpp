// The window module's entry point: the SDL host made on the program's asking.

#include "backends/sdl/window_module.h"

#include <cstdio>
#include <exception>

#include "backends/sdl/sdl_host.h"
#include "backends/sdl/sdl_sound.h"

namespace vostek {

namespace {

class SdlWindowModule final : public WindowModule {
 public:
  Host* OpenWindow(std::span<char> reason) const override {
    try {
      return new SdlHost();
    } catch (const std::exception& e) {
      std::snprintf(reason.data(), reason.size(), "%s", e.what());
      return nullptr;
    }
  }
  bool Watched() const override { return SdlHost::Watched(); }
  SoundDevice* OpenSound(SoundEngine& engine) const override { return OpenSdlSound(engine).release(); }
};

constexpr SdlWindowModule kModule;

}  // namespace

}  // namespace vostek

// Looked up by name (kWindowModuleEntry); the only symbol the module exports.
extern "C" __attribute__((visibility("default"))) const vostek::WindowModule* vostek_window_module() {
  return &vostek::kModule;
}
