#pragma once
// The round's 256 colours, read from a readable table of named colours and ramps
// (art/round_palette.txt), and looked up by name from the art.

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace vostek::data {

// A colour as the VGA palette holds it: three intensities 0 to 63.
struct Colour6 {
  int r = 0, g = 0, b = 0;
};

// The PaletteValue of a colour: red + 256 green + 65536 blue.
inline int PaletteValueOf(const Colour6& c) { return c.r + 256 * c.g + 65536 * c.b; }

// WCAG contrast ratio of two colours shown through the 6-bit DAC (1 to 21).
double ContrastRatio(const Colour6& a, const Colour6& b);

class PaletteTable {
 public:
  // Lines: "colour INDEX NAME R G B" and "ramp FIRST NAME COUNT R G B  R G B ..."
  // (COUNT entries NAME_0 .. NAME_{COUNT-1} from FIRST on, running evenly through
  // the listed key colours). Entries not named are filled with dim hues.
  static PaletteTable Load(const std::filesystem::path& file);

  int Index(std::string_view name) const;  // ArtError for an unknown name
  // Entry k of a ramp, k clamped to the ramp.
  int Ramp(std::string_view ramp, int k) const;
  int RampSize(std::string_view ramp) const;
  const Colour6& operator[](int index) const { return colours_[static_cast<std::size_t>(index)]; }
  const std::array<Colour6, 256>& Colours() const { return colours_; }

 private:
  std::array<Colour6, 256> colours_{};
  std::map<std::string, int, std::less<>> names_;
  std::map<std::string, int, std::less<>> rampSizes_;
};

}  // namespace vostek::data
