// The hall client module's entry point: ShareRun, reached by name.

#include "program/hall_client_module.h"

#include <cstdio>
#include <exception>
#include <string>

#include "program/hall_share.h"

// Looked up by name (kHallClientEntry); the only symbol the module exports.
extern "C" __attribute__((visibility("default"))) void vostek_share_run(const char* url, const std::uint8_t* recording,
                                                                        std::size_t size) {
  // Nothing thrown crosses into the program (which has a C++ runtime of its own).
  try {
    vostek::ShareRun(std::string(url), std::span(recording, size));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vostek: the hall at %s did not take the run: %s\n", url, e.what());
  }
}
