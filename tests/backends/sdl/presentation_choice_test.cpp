// The choice of how frames reach the window: never OpenGL on a machine without a
// graphics device, unless the user names it; the window made for OpenGL at once
// where its renderer will be OpenGL.

#include "backends/sdl/presentation_choice.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string_view>

namespace vostek {
namespace {

struct ChoiceCase {
  const char* name;
  std::string_view namedDriver;
  bool graphicsDevice;
  std::span<const RenderDriver> drivers;
  PresentationChoice want;
};

constexpr std::array<RenderDriver, 3> kX11Drivers{{{"opengl", true}, {"opengles2", true}, {"software", false}}};
constexpr std::array<RenderDriver, 2> kGlesFirst{{{"opengles2", true}, {"software", false}}};
constexpr std::array<RenderDriver, 1> kSoftwareOnly{{{"software", false}}};

TEST(ChoosePresentation, SurfaceWithoutAGraphicsDeviceElseTheFirstAcceleratedDriver) {
  constexpr PresentationChoice kSurface{true, false};
  const ChoiceCase cases[] = {
      {"no device: the CPU draws on the surface, no OpenGL", "", false, kX11Drivers, kSurface},
      {"a device: OpenGL, the window made for it", "", true, kX11Drivers, {false, true}},
      {"a device, GLES first: still an OpenGL window", "", true, kGlesFirst, {false, true}},
      {"a device but no accelerated driver", "", true, kSoftwareOnly, kSurface},
      {"OpenGL named without a device", "opengl", false, kX11Drivers, {false, true}},
      {"software named with a device", "software", true, kX11Drivers, kSurface},
      {"another driver named: a renderer, a plain window", "vulkan", true, kX11Drivers, {false, false}},
  };
  for (const ChoiceCase& c : cases) {
    EXPECT_EQ(ChoosePresentation(c.namedDriver, c.graphicsDevice, c.drivers), c.want) << c.name;
  }
}

}  // namespace
}  // namespace vostek
