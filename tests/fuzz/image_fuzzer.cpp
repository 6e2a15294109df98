// libFuzzer entry: bytes as an ImageFile.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vostek::fuzz::ImageTarget({data, size});
  return 0;
}
