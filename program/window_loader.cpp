// The window module loaded, and its host made.

#include "program/window_loader.h"

#include <array>
#include <stdexcept>

#include "backends/sdl/window_module.h"

namespace vostek {

namespace {

const WindowModule* Entry(const LoadedModule& module) {
  // The one cast from the loader's untyped symbol to the entry's type.
  const auto entry = reinterpret_cast<WindowModuleEntry>(module.Symbol(kWindowModuleEntry));
  return entry();
}

std::unique_ptr<Host> Open(const WindowModule& entry) {
  std::array<char, 512> reason{};
  std::unique_ptr<Host> host(entry.OpenWindow(reason));
  if (!host) throw std::runtime_error(reason.data());
  return host;
}

}  // namespace

LoadedWindow::LoadedWindow()
    : module_("vostek-window.so", "the window's"), entry_(Entry(module_)), host_(Open(*entry_)) {}

LoadedWindow::~LoadedWindow() = default;

bool LoadedWindow::Watched() const { return entry_->Watched(); }

std::unique_ptr<SoundDevice> LoadedWindow::OpenSound(SoundEngine& engine) const {
  return std::unique_ptr<SoundDevice>(entry_->OpenSound(engine));
}

}  // namespace vostek
