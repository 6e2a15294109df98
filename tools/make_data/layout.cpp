// The sprite store's layout: each sprite's index and place.
#include "tools/make_data/layout.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace vostek::data {
namespace {

constexpr int kScreenWidth = 320, kScreenHeight = 200;
constexpr int kGroundStripTop = 193;
constexpr int kSceneryTop = 58;

struct Aim {
  int gunIndex, gunX, gunY;        // the GunTable
  int flashIndex, flashX, flashY;  // the ShotTable
};
// Aims 1 to 7.
constexpr Aim kAims[] = {
    {sprite::kGun[1], 137, 171, sprite::kFlash[1], 132, 173}, {sprite::kGun[2], 143, 162, sprite::kFlash[2], 139, 158},
    {sprite::kGun[3], 150, 162, sprite::kFlash[3], 148, 158}, {sprite::kGun[4], 150, 163, sprite::kFlash[4], 155, 158},
    {sprite::kGun[5], 150, 162, sprite::kFlash[5], 167, 158}, {sprite::kGun[6], 150, 162, sprite::kFlash[6], 177, 158},
    {sprite::kGun[7], 148, 171, sprite::kFlash[7], 186, 173},
};

// A target's walk: it enters at startX and moves `step` pixels per frame; it is
// drawn at every x it passes until it escapes (upper kinds) or reaches the gun at
// the latest (ground kinds, gun at the aim whose catch limit lets it come nearest).
struct Walk {
  int y, startX, step, lastX;
  int frameA, frameB, hit;  // frame A at even x, frame B at odd x
};
constexpr Walk kWalks[] = {
    // kind 1, escapes on the step to 286
    {10, 1, 3, 283, sprite::kDuckEven, sprite::kDuckOdd, sprite::kUpperHit},
    // kind 2, escapes on the step to 1
    {33, 286, -3, 4, sprite::kRabbitEven, sprite::kRabbitOdd, sprite::kUpperHit},
    // kind 3, first x past 145 (aim 7)
    {169, 1, 3, 148, sprite::kRatRightEven, sprite::kRatRightOdd, sprite::kGroundHit},
    // kind 4, first x below 163 (aim 1)
    {169, 305, -3, 161, sprite::kRatLeftEven, sprite::kRatLeftOdd, sprite::kGroundHit},
};

struct Scenery {
  int index, x, y;
};
constexpr Scenery kScene[] = {
    {sprite::kSceneryPiece, 44, 58},     {sprite::kSceneryPiece, 189, 58},   {sprite::kGroundStrip, 0, 193},
    {sprite::kDecorationPlus, 82, 87},   {sprite::kDecorationPlus, 227, 87}, {sprite::kDecorationMinus, 82, 87},
    {sprite::kDecorationMinus, 227, 87},
};

struct Rect {
  int left, top, right, bottom;  // inclusive
  bool Intersects(const Rect& o) const {
    return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
  }
  bool Contains(const Rect& o) const {
    return left <= o.left && o.right <= right && top <= o.top && o.bottom <= bottom;
  }
};

std::string Format(const char* fmt, auto... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, fmt, args...);
  return buffer;
}

}  // namespace

std::vector<Place> GamePlaces() {
  std::vector<Place> places;
  for (const Aim& a : kAims) {
    places.push_back({a.gunIndex, a.gunX, a.gunY});
    places.push_back({a.flashIndex, a.flashX, a.flashY});
  }
  for (const Walk& w : kWalks) {
    for (int x = w.startX;; x += w.step) {
      places.push_back({x % 2 == 0 ? w.frameA : w.frameB, x, w.y});
      // Hit where it walks; never at its entry place, since a target that enters
      // takes its first step in the same frame, before any shot.
      if (x != w.startX) places.push_back({w.hit, x, w.y});
      if (x == w.lastX) break;
    }
  }
  for (const Scenery& s : kScene) places.push_back({s.index, s.x, s.y});
  return places;
}

std::vector<std::string> CheckArt(const SpriteSet& sprites, const PaletteTable& palette) {
  std::vector<std::string> problems;
  std::map<int, const Sprite*> byIndex;
  std::map<int, std::string_view> names;
  bool missing = false;
  for (const StoreSlot& slot : kStoreSlots) {
    const auto it = sprites.find(slot.art);
    if (it == sprites.end()) {
      problems.push_back(Format("sprite %d (%s): no art named %s", slot.index, slot.what.data(), slot.art.data()));
      missing = true;
      continue;
    }
    byIndex[slot.index] = &it->second;
    names[slot.index] = slot.art;
    const int room = 2 * slot.words - 4;
    if (it->second.Pixels() > room) {
      problems.push_back(Format("sprite %d %s: %dx%d = %d pixels, but its index leaves room for %d", slot.index,
                                slot.art.data(), it->second.width, it->second.height, it->second.Pixels(), room));
    }
  }
  if (missing) return problems;

  auto rectAt = [&](int index, int x, int y) {
    const Sprite& s = *byIndex.at(index);
    return Rect{x, y, x + s.width - 1, y + s.height - 1};
  };
  const Rect screen{0, 0, kScreenWidth - 1, kScreenHeight - 1};
  std::map<int, int> offScreen;
  for (const Place& p : GamePlaces()) {
    if (!screen.Contains(rectAt(p.index, p.x, p.y)) && offScreen[p.index]++ == 0) {
      problems.push_back(
          Format("sprite %d %s does not lie on the screen at (%d, %d)", p.index, names[p.index].data(), p.x, p.y));
    }
  }

  for (const Walk& w : kWalks) {
    for (int frame : {w.frameA, w.frameB}) {
      if (!rectAt(w.hit, 0, 0).Contains(rectAt(frame, 0, 0))) {
        problems.push_back(Format("hit sprite %d %s does not cover walking frame %d %s", w.hit, names[w.hit].data(),
                                  frame, names[frame].data()));
      }
    }
  }

  for (const Aim& a : kAims) {
    const Rect gun = rectAt(a.gunIndex, a.gunX, a.gunY);
    const Rect flash = rectAt(a.flashIndex, a.flashX, a.flashY);
    if (gun.bottom >= kGroundStripTop || flash.bottom >= kGroundStripTop) {
      problems.push_back(
          Format("gun %d or flash %d reaches the ground strip (row %d)", a.gunIndex, a.flashIndex, kGroundStripTop));
    }
    // Erasing the flash with XOR would cut a hole into the gun.
    if (gun.Intersects(flash)) {
      problems.push_back(
          Format("flash %d at (%d, %d) overlaps its gun %d", a.flashIndex, a.flashX, a.flashY, a.gunIndex));
    }
  }

  // Moving sprites stay in their own bands: erasing one would leave colour 0 in
  // whatever still art or other row it reached into.
  const Walk& top = kWalks[0];
  const Walk& second = kWalks[1];
  for (int index : {top.frameA, top.frameB, top.hit}) {
    if (rectAt(index, 0, top.y).bottom >= second.y) {
      problems.push_back(Format("sprite %d %s reaches from the top row into the second", index, names[index].data()));
    }
  }
  for (int index : {second.frameA, second.frameB, second.hit}) {
    if (rectAt(index, 0, second.y).bottom >= kSceneryTop) {
      problems.push_back(
          Format("sprite %d %s reaches from the second row into the scenery", index, names[index].data()));
    }
  }
  for (const Walk& w : {kWalks[2], kWalks[3]}) {
    for (int index : {w.frameA, w.frameB, w.hit}) {
      if (rectAt(index, 0, w.y).bottom >= kGroundStripTop) {
        problems.push_back(Format("ground sprite %d %s reaches the ground strip", index, names[index].data()));
      }
    }
  }
  for (const Scenery& s : kScene) {
    if (s.index != 5991) continue;
    const Rect booth = rectAt(s.index, s.x, s.y);
    if (booth.bottom >= kWalks[2].y) problems.push_back("the scenery reaches down to the ground targets' row");
    for (const Aim& a : kAims) {
      if (booth.Intersects(rectAt(a.gunIndex, a.gunX, a.gunY)) ||
          booth.Intersects(rectAt(a.flashIndex, a.flashX, a.flashY))) {
        problems.push_back(Format("the scenery at (%d, %d) meets gun %d or its flash", s.x, s.y, a.gunIndex));
      }
    }
    for (int deco : {4689, 4779}) {
      if (!booth.Contains(rectAt(deco, s.x + 38, s.y + 29))) {
        problems.push_back(Format("decoration %d sticks out of the scenery at (%d, %d)", deco, s.x, s.y));
      }
    }
  }

  const double contrast = ContrastRatio(palette[kStatusColour], palette[0]);
  if (contrast < 7.0) {
    problems.push_back(
        Format("status colour %d on colour 0 has a contrast ratio of %.2f, below 7", kStatusColour, contrast));
  }
  return problems;
}

}  // namespace vostek::data
