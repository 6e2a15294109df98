#pragma once
// The game's data files and sprite drawing: palette text files read value by value
// as BASIC INPUT# reads them, memory-image files (BLOAD) loaded into word arrays,
// and SpriteRecords drawn onto the 320x200 screen by PUT's five actions.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plain_file.h"
#include "platform/unique_fd.h"

namespace vostek {

class Display;
struct Platform;

// No data file is ever read past this many bytes: an image file not past the
// longest data its header can announce, a palette file not past this bound, where
// it is taken to end (a palette of 256 values has 64 KiB for each).
inline constexpr std::size_t kMaxDataFileRead = std::size_t{16} << 20;

enum class DrawAction : std::uint8_t { Or = 0, And = 1, InvertedCopy = 2, Copy = 3, Xor = 4 };

// An open PaletteFile, read as a stream: ReadPaletteValue takes its next item and
// reads no further than that item's end, so nothing past the items the caller
// asks for is ever read, whatever the file holds or however it is fed.
class PaletteReader {
 public:
  // Raises error 53 when the file does not exist, 75 when it is not a plain file
  // (a FIFO, a device: opened without waiting for a writer), the DOS error of any
  // other failure to open it.
  explicit PaletteReader(const std::filesystem::path& file);
  // From a descriptor already open, a pipe for instance (tests).
  explicit PaletteReader(UniqueFd file);
  // From bytes in memory (tests, fuzzing).
  explicit PaletteReader(std::vector<std::uint8_t> bytes);

  // Next item as a 32-bit value; error 62 at the end (the file's, or
  // kMaxDataFileRead), error 6 outside 32 bits, the DOS error of a read that fails.
  std::int32_t ReadPaletteValue();

  // An item's text is kept up to this many bytes; the rest of a longer item is
  // read and dropped, so one endless item cannot fill the memory.
  static constexpr std::size_t kMaxItemBytes = 4096;

 private:
  int Peek();  // -1 at the end (or at a byte 26)
  int Get();
  bool Fill();
  UniqueFd file_;                    // not valid when reading from memory
  std::vector<std::uint8_t> bytes_;  // the buffer, or all the bytes in memory
  std::size_t pos_ = 0, end_ = 0;
  std::size_t left_ = kMaxDataFileRead;  // bytes the file may still give
  bool ended_ = false;
  std::string item_;  // reused for every item
};

// Parses a collected item text as BASIC VAL does for INPUT#; error 6 out of range.
std::int32_t PaletteItemValue(std::string_view item);

struct LoadingLine {
  int row = 1, column = 1;
  std::string_view text;
};

// Sets palette entries 0 to n-1 from the file while repainting the lines in each
// new colour.
void ShowPaletteLoading(Platform& platform, const std::filesystem::path& file, int n,
                        std::span<const LoadingLine> lines);

// Loads the data of an ImageFile into `array` from element `firstIndex` on.
// Error 53 missing, 54 bad marker or short file, 54 when the data would not fit.
void LoadImageFile(const std::filesystem::path& file, std::span<std::int16_t> array, int firstIndex);
// The same for the bytes of an ImageFile already in memory (tests, fuzzing).
void LoadImageData(std::span<const std::uint8_t> file, std::span<std::int16_t> array, int firstIndex);

// The error number of a data file that OpenPlainFile did not open: 53 missing,
// 75 not a plain file, the DOS error of any other failure.
int DataFileOpenError(PlainFileStatus status, int errnoValue);

// Up to `limit` bytes of a data file. Error 53 when it does not exist, 75 when it
// is not a plain file, the DOS error of any other failure to open or read it.
std::vector<std::uint8_t> ReadDataFile(const std::filesystem::path& file, std::size_t limit);

// Draws the SpriteRecord at word `index` of `array` with its top-left corner at
// (x, y). Error 5, nothing drawn, when it does not lie wholly on the screen or
// its pixels would run past the array.
void DrawSprite(Display& display, int x, int y, std::span<const std::int16_t> array, int index, DrawAction action);

}  // namespace vostek

#include <array>

namespace vostek {

// All sprites of a round: words 0 to 9687, loaded from element 1 on.
using SpriteStore = std::array<std::int16_t, 9688>;
// One title strip at a time: words 1 to 32000 (element 0 exists and is unused).
using PictureBuffer = std::array<std::int16_t, 32001>;

}  // namespace vostek
