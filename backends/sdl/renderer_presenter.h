#pragma once
// Presentation through an SDL renderer: the part the two texture paths share
// (the window's area, the black letterbox, the picture's place, the present);
// each path gives the texture that holds the picture.

#include <SDL.h>

#include "backends/sdl/presenter.h"
#include "backends/sdl/sdl_handles.h"
#include "backends/sdl/window_area.h"

namespace vostek {

class RendererPresenter : public Presenter {
 public:
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  void Redraw() override;
  void ShowAgain() override { Draw(); }
  void TargetsReset() override { Draw(); }

 protected:
  // Draws with `renderer`; `openGl` when it is OpenGL, whose window may show
  // less than its drawable.
  RendererPresenter(RendererPtr renderer, WindowArea area, bool openGl);
  ~RendererPresenter() override = default;

  // Shows the last frame letterboxed at 4:3.
  void Draw();
  // The texture to bring down to `picture`, or null for none; called only
  // with a frame and a picture that is not empty.
  virtual SDL_Texture* Picture(const SDL_Rect& picture) = 0;

  RendererPtr renderer_;

 private:
  WindowArea windowArea_;
  bool openGl_;
  SDL_Point area_{};       // where the picture is laid out, from the top-left corner
  bool remeasure_ = true;  // area_ to be measured at the next draw
};

}  // namespace vostek
