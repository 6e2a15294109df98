// vostek on a web page: the game in the folder /game, which the page's script
// fills with the data files and the stored score file before this runs.

#include <emscripten.h>

#include <cstdio>
#include <exception>

#include "backends/web/web_host.h"
#include "flow/game_cycle.h"

namespace {

EM_JS(void, vostek_ended, (int code), {
  if (window.vostekEnded) window.vostekEnded(code);
});

}  // namespace

int main() {
  int code = 1;
  try {
    vostek::WebHost host;
    code = vostek::RunGame(host, "/game");
  } catch (const std::exception& e) {
    std::printf("vostek: %s\n", e.what());
  }
  // The canvas keeps the last frame (the farewell or a report); the page is told.
  vostek_ended(code);
  return code;
}
