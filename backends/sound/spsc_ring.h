#pragma once
// A fixed ring that one thread fills and one other thread empties, without a
// lock or an allocation: how the game's thread hands effects to the audio
// device's thread, and how that thread tells back when each one began.

#include <array>
#include <atomic>
#include <cstddef>

namespace vostek {

template <typename T, std::size_t N>
class SpscRing {
  static_assert(N >= 2 && (N & (N - 1)) == 0, "a power of two, so that the counters may wrap");

 public:
  // The filling thread: false (and nothing kept) when the ring is full.
  bool Push(const T& item) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == N) return false;
    items_[tail % N] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  // The emptying thread: false when the ring is empty.
  bool Pop(T& item) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    item = items_[head % N];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }
  // Either thread: whether nothing waits in the ring (at once out of date).
  bool Empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }
  // Only while neither thread uses the ring.
  void Clear() { head_.store(tail_.load()); }

 private:
  std::array<T, N> items_{};
  std::atomic<std::size_t> head_{0}, tail_{0};
};

}  // namespace vostek
