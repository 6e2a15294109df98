#pragma once
// What the game code is given: the machine services, the display, and the folder
// the game reads its data files from and keeps its score file in.

#include <filesystem>

#include "platform/display.h"
#include "platform/machine.h"

namespace vostek {

struct Platform {
  Machine& machine;
  Display& display;
  std::filesystem::path folder = ".";  // the working directory
  // The file named last, which is the one the game works on: the game opens one
  // at a time. Kept for the plain words beside a fatal report (fatal_words.h).
  mutable std::filesystem::path lastFile{};

  std::filesystem::path File(const char* name) const {
    lastFile = folder / name;
    return lastFile;
  }
};

}  // namespace vostek
