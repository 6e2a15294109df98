// The routes of the hall: submissions replayed and stored, the table as JSON,
// as a score file and as a page, and the recordings.
#include "hall/hall_server.h"

#include <httplib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "hall/hall_pages.h"
#include "hall/hall_store.h"
#include "hall/hall_table.h"
#include "hall/rate_limit.h"
#include "hall/replay_turns.h"
#include "hall/replay_workers.h"

namespace vostek::hall {

namespace fs = std::filesystem;

namespace {

constexpr int kPlaces = 10;
constexpr std::size_t kKeepAliveRequests = 1000;
constexpr int kListenBacklog = 1024;

// Connections to the store, one per request at a time, opened when first needed.
class StorePool {
 public:
  explicit StorePool(std::string url) : url_(std::move(url)) {}
  class Lease {
   public:
    Lease(StorePool& pool, std::unique_ptr<HallStore> store) : pool_(pool), store_(std::move(store)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { pool_.Give(std::move(store_)); }
    HallStore* operator->() { return store_.get(); }

   private:
    StorePool& pool_;
    std::unique_ptr<HallStore> store_;
  };
  Lease Take() {
    {
      const std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        auto store = std::move(free_.back());
        free_.pop_back();
        return Lease(*this, std::move(store));
      }
    }
    return Lease(*this, OpenStore(url_));
  }

 private:
  void Give(std::unique_ptr<HallStore> store) {
    const std::lock_guard lock(mutex_);
    free_.push_back(std::move(store));
  }
  std::string url_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<HallStore>> free_;
};

// A folder of the hall's own for the replays' folders, removed at the end.
class ScratchRoot {
 public:
  explicit ScratchRoot(const fs::path& given) {
    std::error_code ec;
    const fs::path base = given.empty() ? fs::temp_directory_path(ec) : given;
    std::string pattern = (base / "vostek-hall-XXXXXX").string();
    if (!ec && ::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;
  ~ScratchRoot() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The database's address as it may be shown: a password in it becomes "***".
std::string Shown(const std::string& url) {
  const std::size_t scheme = url.find("://");
  const std::size_t at = url.find('@');
  if (scheme == std::string::npos || at == std::string::npos) return url;
  const std::size_t colon = url.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + "***" + url.substr(at);
}

void Json(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json");
}

void Error(httplib::Response& res, int status, const std::string& message) {
  Json(res, status, "{\"error\":" + JsonString(message) + "}\n");
}

std::vector<HallPlace> CurrentTable(StorePool& stores) {
  auto store = stores.Take();
  return BuildHallTable(store->Best(kPlaces));
}

class Hall {
 public:
  Hall(const HallSettings& s, ReplayWorkers& workers)
      : settings_(s),
        workers_(workers),
        stores_(s.db),
        submissions_(s.ratePerSecond, s.rateBurst),
        replays_(s.replays) {}

  // The rate limit is taken before the body is read, and the body has a time
  // limit as a whole (each read has its own, shorter one): a client that sends
  // a byte now and then cannot hold a worker.
  void Submit(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
    if (!submissions_.Take(req.remote_addr)) {
      res.set_header("Retry-After", "5");
      res.set_header("Connection", "close");
      return Error(res, 429, "too many submissions from this address; try again in a few seconds");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2 * settings_.readTimeoutSeconds);
    const std::string tooLarge = "a recording is at most " + std::to_string(settings_.largestRecording) + " bytes";
    if (std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > settings_.largestRecording) {
      res.set_header("Connection", "close");
      return Error(res, 413, tooLarge);
    }
    std::vector<std::uint8_t> bytes;
    bool late = false, large = false;
    const bool whole = read([&](const char* data, std::size_t size) {
      late = std::chrono::steady_clock::now() > deadline;
      large = bytes.size() + size > settings_.largestRecording;
      if (late || large) return false;
      bytes.insert(bytes.end(), data, data + size);
      return true;
    });
    if (late || large) res.set_header("Connection", "close");
    if (late) return Error(res, 408, "the recording took too long to arrive");
    if (large) return Error(res, 413, tooLarge);
    if (!whole) return Error(res, 400, "the recording did not arrive whole");
    if (bytes.empty()) return Error(res, 400, "the body must be one recording (vostek --record)");
    const std::string id = RunId(bytes);
    try {
      if (stores_.Take()->HasRun(id)) return Known(res, id);
      const ConfinedReplay replay = Replay(bytes);
      if (replay.kind == ConfinedReplay::Kind::Refused) return Error(res, 422, replay.message);
      if (replay.kind == ConfinedReplay::Kind::Failed) {
        std::fprintf(stderr, "vostek-hall: %s\n", replay.message.c_str());
        return Error(res, 503, "the hall cannot replay runs now: " + replay.message);
      }
      std::vector<NewResult> results;
      std::vector<int> rounds;
      for (std::size_t i = 0; i < replay.rounds.size(); ++i) {
        if (replay.rounds[i].tableLine.size() != static_cast<std::size_t>(kLineLength)) continue;
        results.push_back({static_cast<int>(i + 1), replay.rounds[i].tableLine});
        rounds.push_back(static_cast<int>(i + 1));
      }
      if (!stores_.Take()->AddRun(id, bytes, results)) return Known(res, id);
      res.set_header("Location", "/api/runs/" + id);
      Json(res, 201, PlacesJson(id, true, PlacesOf(CurrentTable(stores_), id, rounds)));
    } catch (const StoreUnavailable& e) {
      Unavailable(res, e);
    }
  }

  void Table(httplib::Response& res) {
    try {
      Json(res, 200, TableJson(CurrentTable(stores_)));
    } catch (const StoreUnavailable& e) {
      Unavailable(res, e);
    }
  }

  void ScoreFile(httplib::Response& res) {
    try {
      const ScoreFileBytes bytes = EncodeScoreTable(AsScoreTable(CurrentTable(stores_)));
      res.set_content(std::string(bytes.begin(), bytes.end()), "application/octet-stream");
      res.set_header("Content-Disposition", "attachment; filename=\"vut.HIG\"");
    } catch (const StoreUnavailable& e) {
      Unavailable(res, e);
    }
  }

  void Run(const std::string& id, httplib::Response& res) {
    try {
      if (!IsRunId(id)) return Error(res, 404, "no such run");
      const auto recording = stores_.Take()->Recording(id);
      if (!recording) return Error(res, 404, "no such run");
      res.set_content(std::string(recording->begin(), recording->end()), "application/octet-stream");
      res.set_header("Content-Disposition", "attachment; filename=\"" + id + ".vrec\"");
      res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    } catch (const StoreUnavailable& e) {
      Unavailable(res, e);
    }
  }

  void Page(httplib::Response& res) {
    try {
      res.set_content(TablePage(CurrentTable(stores_), !settings_.site.empty()), "text/html; charset=utf-8");
      res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    } catch (const StoreUnavailable& e) {
      res.status = 503;
      res.set_content("<!DOCTYPE html><p>Hallen svarer ikke lige nu.</p>\n", "text/html; charset=utf-8");
      std::fprintf(stderr, "vostek-hall: %s\n", e.what());
    }
  }

  // At most settings_.replays at once; the other requests wait their turn.
  ConfinedReplay Replay(std::span<const std::uint8_t> bytes) {
    const ReplayTurns::Turn turn(replays_);
    return workers_.Replay(bytes);
  }

  // Opens the store once, so a wrong database stops the start.
  void Check() { stores_.Take(); }

 private:
  void Known(httplib::Response& res, const std::string& id) {
    std::vector<int> rounds;
    const std::vector<HallPlace> table = CurrentTable(stores_);
    for (const HallPlace& p : table)
      if (p.result.runId == id) rounds.push_back(p.result.round);
    Json(res, 200, PlacesJson(id, false, PlacesOf(table, id, rounds)));
  }
  static void Unavailable(httplib::Response& res, const StoreUnavailable& e) {
    std::fprintf(stderr, "vostek-hall: %s\n", e.what());
    res.set_header("Retry-After", "5");
    Error(res, 503, "the hall's database cannot answer now; try again later");
  }

  const HallSettings& settings_;
  ReplayWorkers& workers_;
  StorePool stores_;
  RateLimit submissions_;
  ReplayTurns replays_;
};

}  // namespace

int Serve(const HallSettings& s) {
  std::string error;
  DataFiles data = ReadDataFiles(s.data, error);
  if (!error.empty()) {
    std::fprintf(stderr, "vostek-hall: the game's data files: %s (--data DIR)\n", error.c_str());
    return 1;
  }
  const ScratchRoot scratch(s.scratch);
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
  std::unique_ptr<ReplayWorkers> workers =
      ReplayWorkers::Start({WorkerProgram(), s.data, scratch.Path(), s.limits, s.largestRecording, s.replays}, error);
  if (!workers) {
    std::fprintf(stderr, "vostek-hall: %s\n", error.c_str());
    return 1;
  }
  data.clear();
  Hall hall(s, *workers);
  try {
    hall.Check();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vostek-hall: %s\n", e.what());
    return 1;
  }

  httplib::Server server;
  const int threads = s.threads;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  server.set_tcp_nodelay(true);
  // The library listens with a backlog of 5: a burst of new connections beyond
  // that has its SYNs dropped, and its clients wait a second to try again. The
  // listening socket is noted here and given a longer queue once bound.
  int listening = -1;
  server.set_socket_options([&listening](socket_t sock) {
    httplib::default_socket_options(sock);
    listening = sock;
  });
  // A client keeps its connection for many requests, not reconnecting every fifth.
  server.set_keep_alive_max_count(kKeepAliveRequests);
  server.set_payload_max_length(s.largestRecording);
  server.set_read_timeout(s.readTimeoutSeconds, 0);
  server.set_write_timeout(s.readTimeoutSeconds, 0);
  server.set_keep_alive_timeout(std::min(s.readTimeoutSeconds, 2));
  server.set_default_headers({{"X-Content-Type-Options", "nosniff"}, {"Referrer-Policy", "same-origin"}});
  server.Post("/api/runs", [&](const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& read) { hall.Submit(req, res, read); });
  server.Get("/api/table", [&](const httplib::Request&, httplib::Response& res) { hall.Table(res); });
  server.Get("/api/table.hig", [&](const httplib::Request&, httplib::Response& res) { hall.ScoreFile(res); });
  server.Get(R"(/api/runs/([^/]+))",
             [&](const httplib::Request& req, httplib::Response& res) { hall.Run(req.matches[1], res); });
  // The page of the table is "/"; "/?watch=ID" is the web game's page, when there is one.
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    if (req.path != "/" || (req.method != "GET" && req.method != "HEAD"))
      return httplib::Server::HandlerResponse::Unhandled;
    if (!s.site.empty() && (req.has_param("watch") || req.has_param("play")))
      return httplib::Server::HandlerResponse::Unhandled;
    hall.Page(res);
    return httplib::Server::HandlerResponse::Handled;
  });
  if (!s.site.empty() && !server.set_mount_point("/", s.site.string())) {
    std::fprintf(stderr, "vostek-hall: %s is not a folder (--site)\n", s.site.string().c_str());
    return 1;
  }
  server.Get("/", [&](const httplib::Request&, httplib::Response& res) { hall.Page(res); });
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, const std::exception_ptr& ep) {
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vostek-hall: %s\n", e.what());
    } catch (...) {
    }
    Error(res, 500, "the hall failed on this request");
  });

  // Port 0: any free port, said in the line below.
  const int port = s.port == 0 ? server.bind_to_any_port(s.host) : (server.bind_to_port(s.host, s.port) ? s.port : -1);
  if (port <= 0) {
    std::fprintf(stderr, "vostek-hall: cannot listen on %s:%d\n", s.host.c_str(), s.port);
    return 1;
  }
  if (listening >= 0) ::listen(listening, kListenBacklog);
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stops, &signal);
    server.stop();
  });
  std::fprintf(stderr, "vostek-hall: serving on http://%s:%d/ with %s\n", s.host.c_str(), port, Shown(s.db).c_str());
  std::fflush(stderr);
  server.listen_after_bind();
  // Stopped otherwise than by a signal: the signal thread is woken to end too.
  ::kill(::getpid(), SIGTERM);
  stopper.join();
  return 0;
}

}  // namespace vostek::hall
