// The hall's start and its end.
#include "hall/hall_server.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

#include "hall/replay_workers.h"
#include "platform/scratch_folder.h"

namespace vostek::hall {

namespace {

// Descriptors kept back from connections: the database's, the replays', the site's files.
constexpr int kDescriptorsKept = 256;

// Connections at once, within what this process may open: its limit on open
// files raised to the most it may have.
int FittingConnections(int wanted) {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return wanted;
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur == RLIM_INFINITY) return wanted;
  const auto room = static_cast<long long>(files.rlim_cur) - kDescriptorsKept;
  return static_cast<int>(std::min<long long>(wanted, std::max<long long>(room, 16)));
}

// The database's address as it may be shown: a password in it becomes "***".
std::string Shown(const std::string& url) {
  const std::size_t scheme = url.find("://");
  const std::size_t at = url.find('@');
  if (scheme == std::string::npos || at == std::string::npos) return url;
  const std::size_t colon = url.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + "***" + url.substr(at);
}

}  // namespace

int Serve(const HallSettings& s) {
  std::string error;
  DataFiles data = ReadDataFiles(s.data, error);
  if (!error.empty()) {
    std::fprintf(stderr, "vostek-hall: the game's data files: %s (--data DIR)\n", error.c_str());
    return 1;
  }
  const ScratchFolder scratch("vostek-hall-", s.scratch);
  if (scratch.Path().empty()) {
    std::fprintf(stderr, "vostek-hall: cannot make a folder for the replays\n");
    return 1;
  }
  // SIGTERM and SIGINT are taken by one thread of their own; every other thread,
  // and every replay child, has them blocked.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  // A file size limit makes a write fail (the database answers 503), not the hall end.
  ::signal(SIGXFSZ, SIG_IGN);

  // The replay workers start now, each shutting itself in before it says it is ready.
  std::unique_ptr<ReplayWorkers> workers = ReplayWorkers::Start(
      {WorkerProgram(), s.data, scratch.Path(), s.limits, s.rules.largestRecording, ReplaysAtOnce(s.rules)}, error);
  if (!workers) {
    std::fprintf(stderr, "vostek-hall: %s\n", error.c_str());
    return 1;
  }
  data.clear();

  // The server before the hall: the hall's threads, which hold answers for the
  // server's connections, end first.
  HttpLimits http = s.http;
  http.connections = FittingConnections(http.connections);
  HttpServer server(http);
  const int port = server.Listen(s.host, s.port, error);
  if (port <= 0) {
    std::fprintf(stderr, "vostek-hall: cannot listen on %s:%d: %s\n", s.host.c_str(), s.port, error.c_str());
    return 1;
  }
  std::unique_ptr<Hall> hall;
  try {
    hall = std::make_unique<Hall>(s.rules, s.db, *workers);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vostek-hall: %s\n", e.what());
    return 1;
  }
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stops, &signal);
    server.Stop();
  });
  std::fprintf(stderr, "vostek-hall: serving on http://%s:%d/ with %s\n", s.host.c_str(), port, Shown(s.db).c_str());
  std::fflush(stderr);
  server.Run(*hall);
  stopper.join();
  return 0;
}

}  // namespace vostek::hall
