// What the host shows over the game's picture on the web page: handed to the
// page's script, which draws it in the page over the canvas, never on it.

#include "backends/web/page_imports.h"
#include "backends/web/web_host.h"

namespace vostek {

void WebHost::ShowOverlay(const HostOverlay& overlay) {
  vostek_overlay(overlay.helpCard ? 1 : 0, overlay.paused ? 1 : 0, overlay.enterCue ? 1 : 0,
                 overlay.ratFromLeft ? 1 : 0, overlay.ratFromRight ? 1 : 0, overlay.closeHint ? 1 : 0);
}

}  // namespace vostek
