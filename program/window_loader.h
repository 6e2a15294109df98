#pragma once
// The window and its audio device, from the window module
// (backends/sdl/window_module.h), loaded when the program first needs it.

#include <memory>

#include "backends/sound/sound_device.h"
#include "platform/host/host.h"
#include "program/loaded_module.h"

namespace vostek {

class SoundEngine;
class WindowModule;

class LoadedWindow {
 public:
  // Loads the window module and opens the window. Throws std::runtime_error
  // with one plain line when the module or a library it needs cannot be
  // loaded (naming it), or the window cannot be opened (SDL's reason).
  LoadedWindow();
  ~LoadedWindow();
  LoadedWindow(const LoadedWindow&) = delete;
  LoadedWindow& operator=(const LoadedWindow&) = delete;

  Host& GetHost() { return *host_; }
  // False where nobody sees the window (the dummy and offscreen drivers).
  bool Watched() const;
  // The window module's audio device playing `engine` (a SoundDeviceOpener);
  // none where SDL's audio or the device cannot start.
  std::unique_ptr<SoundDevice> OpenSound(SoundEngine& engine) const;

 private:
  LoadedModule module_;
  const WindowModule* entry_;
  std::unique_ptr<Host> host_;  // made by the module's code: goes before it
};

}  // namespace vostek
