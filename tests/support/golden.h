#pragma once
// Whole screens compared with golden pictures: the frame is written as a PNG
// (as the screenshot key writes it), read back as RGB and compared pixel for
// pixel with the golden PNG under tests/golden/. A failure leaves the actual
// picture and a difference image (differing pixels red on a dimmed copy) in the
// build folder. With VOSTEK_WRITE_GOLDEN=1 in the environment the golden
// pictures are written instead (to be looked at before they are committed).

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/frame.h"

namespace vostek::test {

struct GoldenResult {
  bool same = false;
  std::string message;  // what differs, or why the golden picture could not be used
};

// A part of the picture left out of the comparison, in the PNG's pixels.
struct Mask {
  int x = 0, y = 0, w = 0, h = 0;
};

// `name` without its extension; `goldenDir` holds the golden pictures, `outDir`
// receives NAME.actual.png and NAME.diff.png. The `masks` are left out (a fatal
// report's code address, which moves with the source lines).
GoldenResult CompareWithGolden(const FrameView& frame, const std::string& name, const std::filesystem::path& goldenDir,
                               const std::filesystem::path& outDir, const std::vector<Mask>& masks = {});

}  // namespace vostek::test
