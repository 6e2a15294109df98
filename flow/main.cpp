// vostek: the shooting gallery in a desktop window. Runs in the current folder,
// which holds the data files and the score file vut.HIG.

#include <cstdio>
#include <cstring>
#include <exception>

#include "flow/game_cycle.h"
#include "platform/fatal_error.h"
#include "platform/host/sdl_host.h"

// Plays one game in an SDL window on the current folder and hands the game's exit code to the
// shell. An unknown argument prints the usage and ends with 2 before a window is made.
int main(int argc, char** argv) {
  vostek::IgnoreOutputSignals();
  bool timing = false;
  bool wait = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--timing") == 0) {
      timing = true;
    } else if (std::strcmp(argv[i], "--no-wait") == 0) {
      wait = false;
    } else {
      std::fprintf(stderr,
                   "usage: vostek [--timing] [--no-wait]\n"
                   "  --timing   report on exit how promptly frames followed the timer\n"
                   "  --no-wait  end at once after the farewell or an error report, without\n"
                   "             keeping it in the window until a key (for scripts)\n");
      return 2;
    }
  }
  try {
    vostek::SdlHost host;
    vostek::Game game(host, ".", wait);
    const int code = game.Run();
    // Read after Run while game still exists, so the figures cover the whole run. Microseconds are
    // divided by 1000: 2500 prints as 2.500 ms.
    if (timing) {
      const auto& t = game.GetMachine().Timing();
      std::fprintf(stderr, "ticks %lld, latest %.3f ms, later than 2 ms: %lld\n", static_cast<long long>(t.ticks),
                   static_cast<double>(t.maxLateMicros) / 1000.0, static_cast<long long>(t.lateOver2ms));
    }
    return code;
  } catch (const std::exception& e) {
    // Run turns failures inside the game into 255, so 1 is left for failures around it, such as
    // while the host is made.
    std::fprintf(stderr, "vostek: %s\n", e.what());
    return 1;
  }
}
