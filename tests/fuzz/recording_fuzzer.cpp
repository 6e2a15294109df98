// libFuzzer entry: bytes as a recording, and as a bare call log.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vostek::fuzz::RecordingTarget({data, size});
  return 0;
}
