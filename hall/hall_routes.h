#pragma once
// What the hall answers, route by route: submissions replayed and stored, the
// tables (all time and this week) as JSON, as score files and as a page, each
// run's page and picture, the recordings, and the web game's site when there
// is one. The slow work (replays, the database) runs on threads of the hall's
// own, never on the server's I/O threads.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "hall/fair_queue.h"
#include "hall/hall_store.h"
#include "hall/http_server.h"
#include "hall/rate_limit.h"
#include "hall/replay_workers.h"
#include "hall/site_files.h"

namespace vostek::hall {

// The hall's own rules for its routes.
struct HallRules {
  std::size_t largestRecording = 1024 * 1024;
  double ratePerSecond = 1;  // submissions per client address; 0: no limit
  double rateBurst = 30;
  int replays = 0;                              // replays at once; 0: one per processor it may use
  std::size_t queuedReplays = 256;              // waiting at once in all (an eighth from one address); 503 beyond
  int storeThreads = 4;                         // the database's readers
  std::chrono::seconds keepUnplaced{3600};      // recordings of runs that never held a place
  std::uint64_t unplacedBytes = 1024ull << 20;  // and at most this much of them in all
  std::filesystem::path site;                   // none when empty
  // The hall's address as its visitors use it ("https://hall.example.org"), for
  // the links its pages give to copy and share; without it, the request's own
  // Host when that is a plain host name.
  std::string publicUrl;
};

// The replays at once: the rules' number, or one per processor this process
// may run on (its affinity, as taskset or a unit's CPUAffinity sets it).
int ReplaysAtOnce(const HallRules& rules);

// Connections to the store, one per thread at a time, opened when first needed.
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
  Lease Take();

 private:
  void Give(std::unique_ptr<HallStore> store);
  std::string url_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<HallStore>> free_;
};

class Hall final : public HttpHandler {
 public:
  // Opens the store once (a wrong database throws, which stops the start),
  // drops what is no longer kept and starts finding the plays of runs stored
  // before they were known.
  Hall(const HallRules& rules, const std::string& db, ReplayWorkers& replays);
  Hall(const Hall&) = delete;
  Hall& operator=(const Hall&) = delete;
  ~Hall() override;

  HttpAdmission Admit(const HttpHead& head) override;
  void Handle(HttpRequest request, HttpReply reply) override;

 private:
  struct Route;
  static const Route* FindRoute(std::string_view path);
  void Submit(HttpRequest& request, HttpReply& reply);
  void Table(HttpRequest& request, HttpReply& reply);
  void ScoreFile(HttpRequest& request, HttpReply& reply);
  void ServeRecording(HttpRequest& request, HttpReply& reply);
  void Page(HttpRequest& request, HttpReply& reply);
  void SiteFile(HttpRequest& request, HttpReply& reply);
  // "/runs/ID" and "/runs/ID/picture.png".
  void RunRoute(HttpRequest& request, HttpReply& reply);
  void RunPageOf(HttpRequest& request, HttpReply& reply, const std::string& id);
  void RunPictureOf(HttpRequest& request, HttpReply& reply, const std::string& id);
  void RunScript(HttpRequest& request, HttpReply& reply);
  // The run's picture, made by its replay on a replay thread and kept.
  HttpResponse MadePicture(const std::string& id);
  // The address the pages give for themselves.
  std::string Base(const HttpHead& head) const;

  // The store's work, on a reader thread, answered from there.
  void OnStore(HttpRequest& request, HttpReply& reply, std::function<HttpResponse(const HttpHead&)> work);
  // A submission, on a replay thread: replayed, checked, stored, answered.
  HttpResponse Replayed(const std::string& id, const std::vector<std::uint8_t>& bytes);
  HttpResponse Known(const std::string& id);
  // What holds a place is kept, what never held one goes after a while.
  void Housekeeping(bool quietly);
  // The plays and facts of the runs stored before they were known, one run a turn.
  void FindOldRuns(int found);

  const HallRules rules_;
  StorePool stores_;
  ReplayWorkers& replays_;
  RateLimit submissions_;
  SiteFiles site_;
  std::mutex housekeeping_;
  std::condition_variable stopping_;
  bool stopped_ = false;
  // Declared last: their threads end before what they use goes.
  WorkQueue readers_;
  WorkQueue replayers_;
  std::thread keeper_;
};

}  // namespace vostek::hall
