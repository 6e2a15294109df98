#pragma once
// The hall's client, from its module (program/hall_client_module.h), loaded
// only by a run that sends its recording to a hall.

#include <cstdint>
#include <span>
#include <string>

#include "program/loaded_module.h"

namespace vostek {

class LoadedHallClient {
 public:
  // Loads the module. Throws std::runtime_error with one plain line naming the
  // library that could not be loaded (the module, cpp-httplib or OpenSSL).
  LoadedHallClient();

  // ShareRun (program/hall_share.h): the places on standard output, a problem
  // on standard error.
  void ShareRun(const std::string& url, std::span<const std::uint8_t> recording) const;

 private:
  LoadedModule module_;
  void (*share_)(const char*, const std::uint8_t*, std::size_t);
};

}  // namespace vostek
