#pragma once
// The SpriteStore index of every sprite the round draws, named once: the round's
// tables draw them by these names, and the data generator lays the sprite file
// out by them. A target's two walking frames are the one shown at even x and the
// one shown at odd x.

#include <array>
#include <cstdint>

namespace vostek::sprite {

// Per aim 1 to 7 (0 unused): the muzzle flash and the gun.
inline constexpr std::array<std::int16_t, 8> kFlash = {0, 41, 49, 61, 1, 11, 21, 33};
inline constexpr std::array<std::int16_t, 8> kGun = {0, 1505, 1933, 2383, 71, 321, 627, 1077};

inline constexpr std::int16_t kGroundHit = 2689;     // kinds 3 and 4
inline constexpr std::int16_t kRatLeftOdd = 2766;    // kind 4
inline constexpr std::int16_t kRatLeftEven = 2816;   // kind 4
inline constexpr std::int16_t kRatRightOdd = 2870;   // kind 3
inline constexpr std::int16_t kRatRightEven = 2924;  // kind 3
inline constexpr std::int16_t kUpperHit = 2978;      // kinds 1 and 2
inline constexpr std::int16_t kRabbitEven = 3371;    // kind 2
inline constexpr std::int16_t kRabbitOdd = 3703;     // kind 2
inline constexpr std::int16_t kDuckEven = 4045;      // kind 1
inline constexpr std::int16_t kDuckOdd = 4377;       // kind 1
inline constexpr std::int16_t kDecorationPlus = 4689;
inline constexpr std::int16_t kDecorationMinus = 4779;
inline constexpr std::int16_t kGroundStrip = 4869;
inline constexpr std::int16_t kSceneryPiece = 5991;

}  // namespace vostek::sprite
