#pragma once
// The units of virtual time the tests count in, in host microseconds: a second,
// and one timer tick written out here (65536 / 1193182 s, rounded down) rather
// than taken from the clock under test, so that a wrong rate there shows.

#include <cstdint>

namespace vostek::test {

inline constexpr std::int64_t kSecond = 1000000;
inline constexpr std::int64_t kTickMicros = 54925;  // the exact tick is 0.4 us longer

}  // namespace vostek::test
