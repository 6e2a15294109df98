#pragma once
// The one way frames reach the window, chosen once when the window opens: a
// presenter per path (the window surface drawn by the CPU, a renderer's
// textures prescaled on the graphics device, or scaled by the CPU), all at the
// 4:3 shape of a VGA monitor, sharp and letterboxed.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>

#include "backends/pixels/frame_keeper.h"
#include "backends/pixels/render.h"
#include "backends/sdl/presentation_choice.h"
#include "platform/host/frame.h"

namespace vostek {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Converts the frame and shows what it changed at once (no wait for vertical
  // sync). A frame whose pixels are those on view already goes nowhere: it
  // reaches neither the window system nor a compositor.
  void Present(const FrameView& frame);
  // Shows ready pixels at once, whole (the host's own picture over the game's,
  // host_overlay.h); at the size on view only what differs is drawn.
  void PresentPixels(std::span<const std::uint32_t> pixels, RenderSize size);
  // Draws the whole window again: at the start, after a change of size or of
  // full screen.
  virtual void Redraw() = 0;
  // The window lost its picture: shown again as it is, where it is still whole.
  virtual void ShowAgain() = 0;
  // The renderer lost its target textures, or all of its textures.
  virtual void TargetsReset() = 0;
  virtual void DeviceReset() = 0;

 protected:
  Presenter() = default;
  // Shows the frame just taken into frame_: whole after a new size, else the
  // parts that `change` names.
  virtual void Show(const FrameChange& change) = 0;
  // True while the picture on view is behind the last frame (a draw that could
  // not be made), so that the next frame is shown even when it changed nothing.
  virtual bool Behind() const { return false; }

  FrameKeeper frame_;
};

// The presenter for `window`, which must outlive it, as `choice` says; a
// renderer that turns out to be OpenGL drawn by the CPU, or SDL's software
// renderer, gives way to the window surface, and one that cannot draw into
// textures has the CPU scale the picture. Throws std::runtime_error carrying
// SDL's reason when no renderer can be created.
std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, PresentationChoice choice);

}  // namespace vostek
