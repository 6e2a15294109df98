// The letterboxed draw that both texture paths share.

#include "backends/sdl/renderer_presenter.h"

#include <algorithm>
#include <utility>

namespace vostek {

RendererPresenter::RendererPresenter(RendererPtr renderer, WindowArea area, bool openGl)
    : renderer_(std::move(renderer)), windowArea_(area), openGl_(openGl) {}

void RendererPresenter::Redraw() {
  remeasure_ = true;
  Draw();
}

void RendererPresenter::Draw() {
  SDL_Renderer* r = renderer_.get();
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(r, &outW, &outH);
  SDL_SetRenderTarget(r, nullptr);
  if (remeasure_) {
    area_ = openGl_ ? windowArea_.Measure(outW, outH) : SDL_Point{outW, outH};
    remeasure_ = false;
  }
  const int areaW = std::min(outW, area_.x), areaH = std::min(outH, area_.y);
  // OpenGL counts rows from the bottom of the drawable: a smaller real window
  // shows the renderer's bottom rows, so the picture is laid out there.
  const SDL_Rect viewport{0, outH - areaH, areaW, areaH};
  SDL_RenderSetViewport(r, areaW < outW || areaH < outH ? &viewport : nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  if (!frame_.Empty() && areaW > 0 && areaH > 0) {
    const SDL_Rect picture = PictureRect(areaW, areaH);
    if (SDL_Texture* texture = Picture(picture)) {
      SDL_RenderCopy(r, texture, nullptr, &picture);
    }
  }
  SDL_RenderPresent(r);
}

}  // namespace vostek
