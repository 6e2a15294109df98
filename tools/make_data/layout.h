#pragma once
// Where the game keeps and draws its sprites: the SpriteStore index table with the
// room each index leaves, and every place the game draws each sprite. The
// generator checks the art against these before it writes a file.

#include <string>
#include <string_view>
#include <vector>

#include "round/sprites.h"
#include "tools/make_data/palette_table.h"
#include "tools/make_data/text_art.h"

namespace vostek::data {

// One index of the SpriteStore: the record there may hold 2 * words - 4 pixels.
struct StoreSlot {
  int index;
  int words;             // to the next index in use, or to the end of the store
  std::string_view art;  // the sprite's name in the art
  std::string_view what;
};

// Ascending; the store's words 1 to 9687 are loaded from the sprite file.
inline constexpr StoreSlot kStoreSlots[] = {
    {sprite::kFlash[4], 10, "flash_aim4", "muzzle flash, aim 4"},
    {sprite::kFlash[5], 10, "flash_aim5", "muzzle flash, aim 5"},
    {sprite::kFlash[6], 12, "flash_aim6", "muzzle flash, aim 6"},
    {sprite::kFlash[7], 8, "flash_aim7", "muzzle flash, aim 7"},
    {sprite::kFlash[1], 8, "flash_aim1", "muzzle flash, aim 1"},
    {sprite::kFlash[2], 12, "flash_aim2", "muzzle flash, aim 2"},
    {sprite::kFlash[3], 10, "flash_aim3", "muzzle flash, aim 3"},
    {sprite::kGun[4], 250, "gun_aim4", "gun, aim 4"},
    {sprite::kGun[5], 306, "gun_aim5", "gun, aim 5"},
    {sprite::kGun[6], 450, "gun_aim6", "gun, aim 6"},
    {sprite::kGun[7], 428, "gun_aim7", "gun, aim 7"},
    {sprite::kGun[1], 428, "gun_aim1", "gun, aim 1"},
    {sprite::kGun[2], 450, "gun_aim2", "gun, aim 2"},
    {sprite::kGun[3], 306, "gun_aim3", "gun, aim 3"},
    {sprite::kGroundHit, 77, "ground_hit", "hit sprite of the ground targets"},
    {sprite::kRatLeftOdd, 50, "rat_left_b", "kind 4, frame at odd x (entry at 305)"},
    {sprite::kRatLeftEven, 54, "rat_left_a", "kind 4, frame at even x"},
    {sprite::kRatRightOdd, 54, "rat_right_b", "kind 3, frame at odd x (entry at 1)"},
    {sprite::kRatRightEven, 54, "rat_right_a", "kind 3, frame at even x"},
    {sprite::kUpperHit, 393, "upper_hit", "hit sprite of the upper targets"},
    {sprite::kRabbitEven, 332, "rabbit_a", "kind 2, frame at even x (entry at 286)"},
    {sprite::kRabbitOdd, 342, "rabbit_b", "kind 2, frame at odd x"},
    {sprite::kDuckEven, 332, "duck_a", "kind 1, frame at even x"},
    {sprite::kDuckOdd, 312, "duck_b", "kind 1, frame at odd x (entry at 1)"},
    {sprite::kDecorationPlus, 90, "lights_plus", "decoration, phase +1"},
    {sprite::kDecorationMinus, 90, "lights_minus", "decoration, phase -1"},
    {sprite::kGroundStrip, 1122, "counter", "ground strip"},
    {sprite::kSceneryPiece, 3697, "booth", "scenery piece"},
};

inline constexpr int kStoreWords = 9687;  // elements 1 to 9687
inline constexpr int kStatusColour = 120;

struct Place {
  int index;
  int x, y;
};

// Every place the game draws each sprite of the store.
std::vector<Place> GamePlaces();

// Every rule the art must keep; one message per broken rule, empty when all hold.
std::vector<std::string> CheckArt(const SpriteSet& sprites, const PaletteTable& palette);

}  // namespace vostek::data
