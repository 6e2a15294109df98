// The window's overlay: the game's frame, or the composed picture while the
// host shows something of its own.

#include "backends/sdl/host_overlay.h"

#include "backends/overlay/overlay_picture.h"

namespace vostek {

void HostOverlayView::Show(const HostOverlay& overlay, const ScreenCopy& shown, Presenter& presenter) {
  if (overlay == overlay_) return;
  overlay_ = overlay;
  if (Active()) {
    const FrameView view = shown.View();
    Present(view, presenter);
  } else if (!shown.Empty()) {
    presenter.Present(shown.View());  // compared with the composed picture on view
  } else {
    presenter.PresentPixels(std::vector<std::uint32_t>(640 * 400, 0), RenderSize{640, 400});
  }
}

void HostOverlayView::Present(const FrameView& frame, Presenter& presenter) {
  const FrameView* game = frame.width > 0 || frame.cells != nullptr ? &frame : nullptr;
  ComposeOverlayPicture(game, overlay_, language_, picture_);
  presenter.PresentPixels(picture_, OverlayPictureSize(game));
}

}  // namespace vostek
