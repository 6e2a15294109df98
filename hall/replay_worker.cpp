// The worker: options, the jail, and the loop of recordings in and answers out.
#include "hall/replay_worker.h"

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "hall/confined_replay.h"
#include "hall/replay_jail.h"
#include "hall/replay_protocol.h"
#include "program/sha256.h"

namespace vostek::hall {

namespace {

bool Number(std::string_view text, std::uint64_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

struct Options {
  std::filesystem::path data, scratch;
  ReplayLimits limits;
  std::uint64_t largest = 1 << 20;
};

bool Parse(int argc, char** argv, Options& o) {
  std::uint64_t n = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--no-namespaces") {
      o.limits.userNamespace = false;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string_view value = argv[++i];
    if (arg == "--data") {
      o.data = value;
      continue;
    }
    if (arg == "--scratch") {
      o.scratch = value;
      continue;
    }
    // The rest take a number above 0.
    const bool number = Number(value, n) && n > 0;
    if (number && arg == "--cpu" && n <= 3600) {
      o.limits.cpuSeconds = static_cast<int>(n);
    } else if (number && arg == "--wall" && n <= 3600) {
      o.limits.wallSeconds = static_cast<int>(n);
    } else if (number && arg == "--memory") {
      o.limits.memoryBytes = n;
    } else if (number && arg == "--largest" && n <= kLargestWorkerMessage) {
      o.largest = n;
    } else {
      return false;
    }
  }
  return !o.data.empty() && !o.scratch.empty();
}

}  // namespace

int RunReplayWorker(int argc, char** argv) {
  // Nothing the hall had open but this worker's socket, whatever it forgot to close.
  ::close_range(kWorkerSocket + 1, ~0u, 0);
  ::signal(SIGPIPE, SIG_IGN);
  constexpr Deadline kNever = Deadline::max();
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "vostek-replay-worker: wrong options (it is started by vostek-hall)\n");
    WriteMessage(kWorkerSocket, kNever, std::string("it was given wrong options"));
    return 2;
  }
  // What every child would otherwise load for itself, loaded once here.
  LoadSha256();
  std::string error;
  std::unique_ptr<ReplayJail> jail;
  {
    const DataFiles data = ReadDataFiles(options.data, error);
    if (error.empty()) jail = ReplayJail::Enter(options.scratch, data, options.limits, error);
  }  // the data files live in the jail from now on
  if (WriteMessage(kWorkerSocket, kNever, error) != IoEnd::kDone || !jail) return 1;
  std::string message;
  for (;;) {
    if (ReadMessage(kWorkerSocket, kNever, options.largest + kRequestHead, message) != IoEnd::kDone)
      return 0;  // the hall has ended
    ReplayRequest request;
    ConfinedReplay answer;
    answer.kind = ConfinedReplay::Kind::Refused;
    answer.message = "not a request for a replay";
    if (ReadRequest(message, request))
      answer = ReplayInJail(*jail, request.recording, options.limits, request.pictureOfRound);
    if (WriteMessage(kWorkerSocket, kNever, EncodeAnswer(answer)) != IoEnd::kDone) return 0;
  }
}

}  // namespace vostek::hall
