#pragma once
// The hall's client as a loadable piece (vostek-hall-client.so): ShareRun
// (program/hall_share.h) with cpp-httplib and OpenSSL behind one entry point,
// loaded only by a run that sends its recording to a hall
// (program/hall_loader.h).

#include <cstddef>
#include <cstdint>

namespace vostek {

// The module's one exported symbol, a function of type HallClientEntry: sends
// `size` bytes of a recording to the hall at `url` as ShareRun does.
inline constexpr char kHallClientEntry[] = "vostek_share_run";
using HallClientEntry = void (*)(const char* url, const std::uint8_t* recording, std::size_t size);

}  // namespace vostek
