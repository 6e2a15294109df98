#pragma once
// The hall's start: the game's data files read, the replays' process forked,
// the store opened, then the HTTP server serving the hall's routes on one
// address until SIGTERM or SIGINT.

#include <filesystem>
#include <string>

#include "hall/confined_replay.h"
#include "hall/hall_routes.h"
#include "hall/http_server.h"

namespace vostek::hall {

struct HallSettings {
  std::string host = "127.0.0.1";
  int port = 8000;
  std::string db = "sqlite:vostek-hall.db";
  std::filesystem::path data = ".";  // the game's data files, read at the start
  std::filesystem::path scratch;     // where replays get their folders; a new temporary one when empty
  HallRules rules;                   // what the routes allow, the replays at once among it
  HttpLimits http;                   // what each connection and request may take
  ReplayLimits limits;               // what each replay may take
};

// Serves until SIGTERM or SIGINT; gives the exit code (0, or 1 with a line on
// standard error when it cannot start).
int Serve(const HallSettings& settings);

}  // namespace vostek::hall
