#pragma once
// Work that takes turns across its senders: each client address has a line of
// its own, and the lines are served round robin, one job each in turn, so that
// many jobs from a few addresses cannot hold back one from another. The queue
// is bounded in all and per address. FairTurns is the order alone; WorkQueue
// runs it on threads of its own.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vostek::hall {

template <typename Job>
class FairTurns {
 public:
  FairTurns(std::size_t capacity, std::size_t perAddress) : capacity_(capacity), perAddress_(perAddress) {}

  // False when the queue, or the address's line, is full.
  bool Push(const std::string& address, Job job) {
    if (size_ >= capacity_) return false;
    auto [it, fresh] = lines_.try_emplace(address);
    if (it->second.size() >= perAddress_) return false;
    if (fresh || it->second.empty()) ring_.push_back(address);
    it->second.push_back(std::move(job));
    ++size_;
    return true;
  }

  // The first job of the line whose turn it is; that line then goes last.
  std::optional<Job> Pop() {
    if (ring_.empty()) return std::nullopt;
    const std::string address = std::move(ring_.front());
    ring_.pop_front();
    auto it = lines_.find(address);
    Job job = std::move(it->second.front());
    it->second.pop_front();
    --size_;
    if (it->second.empty())
      lines_.erase(it);
    else
      ring_.push_back(address);
    return job;
  }

  std::size_t Size() const { return size_; }

 private:
  const std::size_t capacity_, perAddress_;
  std::unordered_map<std::string, std::deque<Job>> lines_;
  std::deque<std::string> ring_;  // the addresses with jobs waiting, in turn
  std::size_t size_ = 0;
};

// `threads` threads running the jobs in FairTurns order. The destructor lets
// the running jobs end, drops those waiting and joins the threads.
class WorkQueue {
 public:
  using Job = std::function<void()>;
  WorkQueue(int threads, std::size_t capacity, std::size_t perAddress);
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;
  ~WorkQueue();

  // False when full: the job is not taken.
  bool Push(const std::string& address, Job job);

 private:
  void Serve();
  std::mutex mutex_;
  std::condition_variable ready_;
  FairTurns<Job> turns_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vostek::hall
