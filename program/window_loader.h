#pragma once
// The window, from the window module (backends/sdl/window_module.h), loaded
// when the program first needs it.

#include <memory>

#include "platform/host/host.h"
#include "program/loaded_module.h"

namespace vostek {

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

 private:
  LoadedModule module_;
  const WindowModule* entry_;
  std::unique_ptr<Host> host_;  // made by the module's code: goes before it
};

}  // namespace vostek
