// libFuzzer entry: bytes as a score file, loaded, saved and loaded again.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vostek::fuzz::ScoreFileTarget({data, size});
  return 0;
}
