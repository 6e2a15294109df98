// The round palette read from its table of named colours and ramps.
#include "tools/make_data/palette_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/make_data/sprite.h"

namespace vostek::data {
namespace {

// Turns a text table of colours and ramps into 256 palette entries that can be looked up by name,
// and measures the contrast between two of them. Load makes one pass over the lines, sending
// single colours and ramp steps alike through one checked define step, then fills the indices left
// over with DimHue. A ramp is kept as ordinary names with a number added plus its size, and Ramp
// relies on both. Bad input ends in an ArtError, so no half-filled table is returned.
double Linear(int v6) {
  const double c = (v6 * 255.0 / 63.0) / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const Colour6& c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

// A dim colour of the hue circle: the loading texts run through every entry, so
// unnamed entries still show something.
Colour6 DimHue(int i) {
  // Each index moves 10/256 of the way round the circle, so neighbours differ clearly and hues
  // repeat after 128 entries. For i = 10, h is 2.34375: case 2 with f = 0.34375, which gives the
  // levels 12, 42, 22.
  const double h = std::fmod(i * 0.0390625, 1.0) * 6.0;
  const double f = h - std::floor(h);
  std::array<double, 3> rgb{};
  switch (static_cast<int>(h)) {
    case 0:
      rgb = {1, f, 0};
      break;
    case 1:
      rgb = {1 - f, 1, 0};
      break;
    case 2:
      rgb = {0, 1, f};
      break;
    case 3:
      rgb = {0, 1 - f, 1};
      break;
    case 4:
      rgb = {f, 0, 1};
      break;
    default:
      rgb = {1, 0, 1 - f};
      break;
  }
  auto level = [](double v) { return static_cast<int>(std::lround(12 + 30 * v)); };
  return {level(rgb[0]), level(rgb[1]), level(rgb[2])};
}

}  // namespace

double ContrastRatio(const Colour6& a, const Colour6& b) {
  const double la = Luminance(a), lb = Luminance(b);
  // Taking the larger luminance on top makes the argument order irrelevant. The 0.05 keeps the
  // divisor above zero for black; white against black gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

PaletteTable PaletteTable::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw ArtError{"cannot read " + file.string()};
  PaletteTable table;
  // Kept apart from the colours because 0 0 0 is a valid named colour and can't mark a free entry.
  std::array<bool, 256> named{};
  int lineNumber = 0;
  std::string line;
  auto fail = [&](const std::string& what) {
    throw ArtError{file.string() + ":" + std::to_string(lineNumber) + ": " + what};
  };
  // The checks come before the writes, and since fail throws, a rejected entry changes nothing.
  auto define = [&](int index, const std::string& name, Colour6 c) {
    if (index < 0 || index > 255) fail("index " + std::to_string(index) + " outside 0..255");
    if (named[static_cast<std::size_t>(index)]) fail("entry " + std::to_string(index) + " named twice");
    if (table.names_.contains(name)) fail("colour " + name + " defined twice");
    for (int v : {c.r, c.g, c.b}) {
      if (v < 0 || v > 63) fail("intensity " + std::to_string(v) + " outside 0..63");
    }
    named[static_cast<std::size_t>(index)] = true;
    table.colours_[static_cast<std::size_t>(index)] = c;
    table.names_[name] = index;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind)) continue;
    if (kind == "colour") {
      int index = 0;
      std::string name;
      Colour6 c;
      if (!(words >> index >> name >> c.r >> c.g >> c.b)) fail("expected: colour INDEX NAME R G B");
      define(index, name, c);
    } else if (kind == "ramp") {
      int first = 0, count = 0;
      std::string name;
      // A count of at least 2 keeps the divisor count - 1 below from being zero.
      if (!(words >> first >> name >> count) || count < 2) fail("expected: ramp FIRST NAME COUNT R G B R G B ...");
      std::vector<Colour6> keys;
      Colour6 c;
      while (words >> c.r >> c.g >> c.b) keys.push_back(c);
      if (keys.size() < 2) fail("a ramp needs at least two key colours");
      for (int k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / (count - 1) * static_cast<double>(keys.size() - 1);
        // The last step lands exactly on the last key, so the segment is capped to keep seg + 1 in
        // range. With 3 keys and 5 steps, k = 3 gives t = 1.5, halfway through segment 1; k = 4
        // gives t = 2, capped to segment 1 with f = 1.
        const auto seg = std::min(static_cast<std::size_t>(t), keys.size() - 2);
        const double f = t - static_cast<double>(seg);
        auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
        const Colour6& a = keys[seg];
        const Colour6& b = keys[seg + 1];
        define(first + k, name + "_" + std::to_string(k), {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)});
      }
      table.rampSizes_[name] = count;
    } else {
      fail("unknown line kind " + kind);
    }
  }
  for (int i = 0; i < 256; ++i) {
    if (!named[static_cast<std::size_t>(i)]) table.colours_[static_cast<std::size_t>(i)] = DimHue(i);
  }
  return table;
}

int PaletteTable::Index(std::string_view name) const {
  const auto it = names_.find(name);
  if (it == names_.end()) throw ArtError{"unknown colour " + std::string(name)};
  return it->second;
}

int PaletteTable::RampSize(std::string_view ramp) const {
  const auto it = rampSizes_.find(ramp);
  if (it == rampSizes_.end()) throw ArtError{"unknown ramp " + std::string(ramp)};
  return it->second;
}

// RampSize rejects an unknown ramp first; then the clamped k rebuilds the name that Load stored.
// In a ramp of 10, k = 12 finds the entry ending in _9.
int PaletteTable::Ramp(std::string_view ramp, int k) const {
  const int n = RampSize(ramp);
  return Index(std::string(ramp) + "_" + std::to_string(std::clamp(k, 0, n - 1)));
}

}  // namespace vostek::data
