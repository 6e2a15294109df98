#pragma once
// A module of the program's own (a shared object beside it), loaded when it is
// first needed and kept until the end: the window (vostek-window.so) and the
// hall's client (vostek-hall-client.so), so that a run that needs neither
// loads no window system, sound, TLS or HTTP library.

#include <string>

namespace vostek {

class LoadedModule {
 public:
  // Loads module `file` (a plain name) from the program's own install: the
  // modules' folder beside the program's (lib/vostek from bin/), or else the
  // program's own folder (a build tree); never from the working folder or a
  // search path. Throws std::runtime_error with one plain line naming the
  // library that could not be loaded (the module or one it needs): "the
  // window's library could not be loaded: libSDL2-2.0.so.0: cannot open ...".
  // `what` names the module in that line ("the window's").
  LoadedModule(const char* file, const char* what);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // The module's symbol `name`; throws std::runtime_error when it has none.
  void* Symbol(const char* name) const;

  // Where the module `file` is looked for first, and then beside the program.
  static std::string InstalledPath(const char* file);
  static std::string BesideProgram(const char* file);

 private:
  void* handle_ = nullptr;
  std::string what_;
};

}  // namespace vostek
