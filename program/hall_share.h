#pragma once
// Sending a finished run to a hall (vostek-hall): its recording, posted to
// URL/api/runs as application/vnd.vostek.run, the whole exchange (the name
// looked up, the connection, the run sent, the answer read) within one time
// limit. The places it took go to standard output as "Hallen: plads 3 af
// alle"; a hall that is away, gives no answer in time or refuses the run gives
// one line on standard error, and the game's exit code stays its own.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vostek {

inline constexpr std::chrono::milliseconds kHallLimit{5000};

struct HallAnswer {
  enum class Kind {
    Taken,        // the hall took the run: new, or already in the hall
    Refused,      // it answered, and did not take it
    Unreachable,  // it could not be reached (no connection within the limit)
    NoAnswer,     // the run was sent, no answer came within the limit: it may still take it
  } kind = Kind::Unreachable;
  bool known = false;       // Taken: the hall had its plays already
  std::vector<int> places;  // Taken: each entered round's place, 0 when it is not among the ten best
  std::string problem;      // otherwise: why
};

// Posts the recording; ends within `limit` in all.
HallAnswer SendToHall(const std::string& url, std::span<const std::uint8_t> recording,
                      std::chrono::milliseconds limit = kHallLimit);

// Sends and says the answer: the places on standard output, a problem on standard error.
void ShareRun(const std::string& url, std::span<const std::uint8_t> recording);

}  // namespace vostek
