// What the host shows over the game's picture on the web page: handed to the
// page's script, which draws it in the page over the canvas, never on it.

#include <emscripten.h>

#include "backends/web/web_host.h"

namespace {

// clang-format off
EM_JS(void, vostek_overlay, (int card, int paused, int cue), {
  if (window.vostekOverlay) window.vostekOverlay(card !== 0, paused !== 0, cue !== 0);
});
// clang-format on

}  // namespace

namespace vostek {

void WebHost::ShowOverlay(const HostOverlay& overlay) {
  vostek_overlay(overlay.helpCard ? 1 : 0, overlay.paused ? 1 : 0, overlay.enterCue ? 1 : 0);
}

}  // namespace vostek
