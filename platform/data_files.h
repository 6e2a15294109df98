#pragma once
// The game's seven data files, named once: the title's palette and its four
// picture strips, the round's palette and its sprite store. The game opens them
// by these names, the game folder fills itself with them, the data digest of a
// recording reads them in this order, the data generator writes them, and the
// build reads the names from here.

#include <array>

namespace vostek {

inline constexpr const char* kTitlePaletteFile = "VUTTRO0.PIC";
inline constexpr std::array<const char*, 4> kTitleStripFiles = {"VUTTRO1.PIC", "VUTTRO2.PIC", "VUTTRO3.PIC",
                                                                "VUTTRO4.PIC"};
inline constexpr const char* kRoundPaletteFile = "VUTS20.PIC";
inline constexpr const char* kRoundSpriteFile = "VUTS2.PIC";

// All seven, in the order the title and the round open them.
inline constexpr std::array<const char*, 7> kDataFileNames = {
    kTitlePaletteFile,   kTitleStripFiles[0], kTitleStripFiles[1], kTitleStripFiles[2],
    kTitleStripFiles[3], kRoundPaletteFile,   kRoundSpriteFile};

}  // namespace vostek
