#pragma once
// Sending a finished run to a hall (vostek-hall): its recording, posted to
// URL/api/runs with a time limit. The places it took go to standard output as
// "Hallen: plads 3 af alle"; a hall that is slow, away or refuses the run gives
// one line on standard error, and the game's exit code stays its own.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vostek {

struct HallAnswer {
  bool sent = false;        // the hall took the run (new or known)
  std::vector<int> places;  // each entered round's place, 0 when it is not among the ten best
  std::string problem;      // why not, when not sent
};

// Posts the recording; never waits longer than `limit` in all.
HallAnswer SendToHall(const std::string& url, std::span<const std::uint8_t> recording,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

// Sends and says the answer: the places on standard output, a problem on standard error.
void ShareRun(const std::string& url, std::span<const std::uint8_t> recording);

}  // namespace vostek
