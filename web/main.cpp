// vostek on a web page: the game in the folder /game, which the page's script
// fills with the data files and the stored score file before this runs.

#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "backends/overlay/pausing_host.h"
#include "backends/web/web_host.h"
#include "flow/game_cycle.h"
#include "platform/data_files.h"
#include "results/score_table.h"
#include "web/help_texts.h"

namespace {

EM_JS(void, vostek_ended, (int code), {
  if (window.vostekEnded) window.vostekEnded(code);
});

}  // namespace

int main() {
  int code = 1;
  try {
    vostek::WebHost page;
    // The help card and the pause stand between the page and the game, as in
    // the window; the card shows by itself on the first start.
    vostek::PublishHelpTexts();
    vostek::PauseOptions pause;
    pause.helpAtStart = !std::filesystem::exists(std::filesystem::path("/game") / vostek::kScoreFileName);
    for (const char* name : vostek::kDataFileNames) {
      if (!std::filesystem::exists(std::filesystem::path("/game") / name)) pause.helpAtStart = false;
    }
    vostek::PausingHost host(page, pause);
    code = vostek::RunGame(host, "/game");
  } catch (const std::exception& e) {
    std::printf("vostek: %s\n", e.what());
  }
  // The canvas keeps the last frame (the farewell or a report); the page is told.
  vostek_ended(code);
  return code;
}
