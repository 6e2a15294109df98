// The hall client module loaded, and its entry called.

#include "program/hall_loader.h"

#include "program/hall_client_module.h"

namespace vostek {

LoadedHallClient::LoadedHallClient()
    : module_("vostek-hall-client.so", "the hall client's"),
      // The one cast from the loader's untyped symbol to the entry's type.
      share_(reinterpret_cast<HallClientEntry>(module_.Symbol(kHallClientEntry))) {}

void LoadedHallClient::ShareRun(const std::string& url, std::span<const std::uint8_t> recording) const {
  share_(url.c_str(), recording.data(), recording.size());
}

}  // namespace vostek
