#pragma once
// The window's share of what the host draws over the game's picture: keeps the
// overlay on view and hands the presenter either the game's frame as it is or
// the composed picture (backends/overlay/overlay_picture.h).

#include <cstdint>
#include <vector>

#include "backends/overlay/help_text.h"
#include "backends/pixels/screen_copy.h"
#include "backends/sdl/presenter.h"
#include "platform/host/host.h"

namespace vostek {

class HostOverlayView {
 public:
  explicit HostOverlayView(HelpLanguage language) : language_(language) {}

  bool Active() const { return overlay_ != HostOverlay{}; }
  const HostOverlay& Shown() const { return overlay_; }
  // A new overlay: the last frame (`shown`, possibly empty) is shown again with it.
  void Show(const HostOverlay& overlay, const ScreenCopy& shown, Presenter& presenter);
  // A new frame of the game while the overlay is on view.
  void Present(const FrameView& frame, Presenter& presenter);

 private:
  HelpLanguage language_;
  HostOverlay overlay_;
  std::vector<std::uint32_t> picture_;
};

}  // namespace vostek
