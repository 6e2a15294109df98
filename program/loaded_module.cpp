// The program's modules, found from its own place (/proc/self/exe) and opened
// with the dynamic loader.

#include "program/loaded_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace vostek {

namespace {

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

}  // namespace

std::string LoadedModule::InstalledPath(const char* file) {
  const std::filesystem::path folder = ProgramFolder();
  return folder.empty() ? std::string() : (folder / VOSTEK_MODULES_FROM_BIN / file).lexically_normal().string();
}

std::string LoadedModule::BesideProgram(const char* file) {
  const std::filesystem::path folder = ProgramFolder();
  return folder.empty() ? std::string() : (folder / file).string();
}

LoadedModule::LoadedModule(const char* file, const char* what) : what_(what) {
  std::string path = InstalledPath(file);
  if (path.empty() || access(path.c_str(), F_OK) != 0) path = BesideProgram(file);
  if (path.empty())
    throw std::runtime_error(what_ + " library could not be loaded: the program's own place is unknown");
  // Resolved at once, so that a library missing later cannot end the game
  // half way; kept to the end of the process (SDL leaves its own handlers).
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    throw std::runtime_error(what_ + " library could not be loaded: " + (reason != nullptr ? reason : path));
  }
}

LoadedModule::~LoadedModule() { dlclose(handle_); }

void* LoadedModule::Symbol(const char* name) const {
  void* symbol = dlsym(handle_, name);
  if (symbol == nullptr) throw std::runtime_error(what_ + " library has no " + name + " (another version?)");
  return symbol;
}

}  // namespace vostek
