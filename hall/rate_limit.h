#pragma once
// Submissions per client address: a bucket of `burst` tokens per address, filled
// at `perSecond`; a request takes one or is refused. Addresses not seen for a
// while are forgotten, so the map stays small.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vostek::hall {

class RateLimit {
 public:
  // perSecond 0: no limit.
  RateLimit(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}
  // True when the address may go on now.
  bool Take(const std::string& address, std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point seen;
  };
  double perSecond_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::chrono::steady_clock::time_point swept_{};
};

}  // namespace vostek::hall
