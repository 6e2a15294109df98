#pragma once
// The hall's HTTP server: the API, the page of the table, and the web game's
// site when asked, all on one address.

#include <cstddef>
#include <filesystem>
#include <string>

#include "hall/confined_replay.h"

namespace vostek::hall {

struct HallSettings {
  std::string host = "127.0.0.1";
  int port = 8000;
  std::string db = "sqlite:vostek-hall.db";
  std::filesystem::path data = ".";  // the game's data files, read at the start
  std::filesystem::path site;        // the web game's site; none when empty
  std::filesystem::path scratch;     // where replays get their folders; a new temporary one when empty
  int threads = 32;                  // requests served at once
  int replays = 4;                   // replays at once, each a process on a core of its own
  double ratePerSecond = 1;          // submissions per client address; 0: no limit
  double rateBurst = 30;
  // A recording of one whole round is about 40 KiB (its call log and a hash of
  // each frame): this holds some twenty-five, or one round kept with its frames.
  std::size_t largestRecording = 1024 * 1024;
  int readTimeoutSeconds = 5;  // for each read of a request's head or body
  ReplayLimits limits{5, 512ull << 20, 10};
};

// Serves until SIGTERM or SIGINT; gives the exit code (0, or 1 with a line on
// standard error when it cannot start).
int Serve(const HallSettings& settings);

}  // namespace vostek::hall
