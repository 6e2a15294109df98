// The work queue's threads.
#include "hall/fair_queue.h"

namespace vostek::hall {

// Runs queued jobs on a fixed set of threads, which share `turns_` and `stopping_` under `mutex_`
// and sleep on `ready_` until Push or the destructor wakes them.
WorkQueue::WorkQueue(int threads, std::size_t capacity, std::size_t perAddress) : turns_(capacity, perAddress) {
  threads_.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Serve(); });
}

WorkQueue::~WorkQueue() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool WorkQueue::Push(const std::string& address, Job job) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_ || !turns_.Push(address, std::move(job))) return false;
  }
  ready_.notify_one();
  return true;
}

void WorkQueue::Serve() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || turns_.Size() > 0; });
      if (stopping_) return;
      job = std::move(*turns_.Pop());
    }
    // Run after the lock is released, so a long job holds up neither Push nor the other threads.
    job();
  }
}

}  // namespace vostek::hall
