#pragma once
// The replays' turns: at most `slots` at once, and the others served in the
// order they came. A semaphore lets a newcomer overtake those already waiting,
// which left a few submissions waiting many times as long as the rest.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vostek::hall {

class ReplayTurns {
 public:
  explicit ReplayTurns(int slots) : free_(slots) {}
  ReplayTurns(const ReplayTurns&) = delete;
  ReplayTurns& operator=(const ReplayTurns&) = delete;

  // Waits for this caller's turn and takes a slot.
  void Take();
  // Gives a slot back.
  void Give();
  // How many wait now (for tests).
  std::uint64_t Waiting();

  // Holds a slot for a scope.
  class Turn {
   public:
    explicit Turn(ReplayTurns& turns) : turns_(turns) { turns_.Take(); }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() { turns_.Give(); }

   private:
    ReplayTurns& turns_;
  };

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int free_;
  std::uint64_t next_ = 0;     // the ticket the next caller draws
  std::uint64_t serving_ = 0;  // the first ticket not yet served
};

}  // namespace vostek::hall
