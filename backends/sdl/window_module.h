#pragma once
// The window's loadable piece (vostek-window.so): the SDL host, with all that
// SDL and the window system bring (and, in time, sound), behind one entry point
// that the program looks up only once it needs a window
// (program/window_loader.h). A run that needs none (a headless replay,
// --version, --help) never loads SDL, X11 or anything they load.

#include <span>

#include "platform/host/host.h"

namespace vostek {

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

 protected:
  ~WindowModule() = default;
};

// The module's one exported symbol, a function of type WindowModuleEntry.
inline constexpr char kWindowModuleEntry[] = "vostek_window_module";
using WindowModuleEntry = const WindowModule* (*)();

}  // namespace vostek
