#pragma once
// The window's loadable piece (vostek-window.so): the SDL host and SDL's audio
// device, with all that SDL, the window system and the sound server bring,
// behind one entry point that the program looks up only once it needs a window
// (program/window_loader.h). A run that needs none (a headless replay,
// --version, --help) never loads SDL, X11, PulseAudio or anything they load.
// The sound's engine is the program's own (backends/sound); only its device
// comes from here.

#include <span>

#include "backends/sound/sound_device.h"
#include "platform/host/host.h"

namespace vostek {

class SoundEngine;

// The program and the module may each have a C++ runtime of its own (the
// program links it in, so that starting it costs little), so nothing thrown
// crosses between them: the module answers with plain values.
class WindowModule {
 public:
  // Opens the window "Vostek" (SdlHost), to be deleted by the caller; null,
  // with SDL's reason (one line) in `reason`, where it cannot.
  virtual Host* OpenWindow(std::span<char> reason) const = 0;
  // False on the video drivers where nobody sees the window (SdlHost::Watched).
  virtual bool Watched() const = 0;
  // SDL's audio device playing `engine` (OpenSdlSound), to be deleted by the
  // caller before the engine; null where there is none.
  virtual SoundDevice* OpenSound(SoundEngine& engine) const = 0;

 protected:
  ~WindowModule() = default;
};

// The module's one exported symbol, a function of type WindowModuleEntry.
inline constexpr char kWindowModuleEntry[] = "vostek_window_module";
using WindowModuleEntry = const WindowModule* (*)();

}  // namespace vostek
