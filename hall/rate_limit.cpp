// The token buckets of the submissions.
#include "hall/rate_limit.h"

#include <algorithm>

namespace vostek::hall {

bool RateLimit::Take(const std::string& address, std::chrono::steady_clock::time_point now) {
  if (perSecond_ <= 0) return true;
  const std::lock_guard lock(mutex_);
  if (now - swept_ > std::chrono::minutes(1)) {
    // A bucket untouched this long is full again: forgetting it changes nothing.
    const auto full = std::chrono::duration<double>(burst_ / perSecond_);
    std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.seen > full; });
    swept_ = now;
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    const double elapsed = std::chrono::duration<double>(now - b.seen).count();
    b.tokens = std::min(burst_, b.tokens + elapsed * perSecond_);
    b.seen = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace vostek::hall
