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

  std::filesystem::path File(const char* name) const { return folder / name; }
};

}  // namespace vostek
