// Memory-image files loaded into word arrays, and SpriteRecords drawn straight
// into the 320x200 pixel memory.

#include "platform/assets.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/display.h"
#include "platform/fatal_error.h"

namespace vostek {
namespace {

// A SpriteRecord's pixels are the bytes of its words in memory order; on a
// little-endian host that is the order the file gave them.
static_assert(std::endian::native == std::endian::little, "sprite bytes are read in place");

constexpr std::uint8_t kImageMarker = 0xFD;
constexpr std::size_t kImageHeaderBytes = 7;
constexpr std::size_t kMaxImageFileBytes = kImageHeaderBytes + 0xFFFF;

[[noreturn]] void RaiseFileError(int errnoValue) {
  RaiseFatalError(errnoValue == ENOENT ? error::kFileNotFound : FileErrorFromErrno(errnoValue));
}

// Stores byte j of the data at byte j of the array from the low byte of element
// `first` on.
void StoreByte(std::span<std::int16_t> array, std::size_t first, std::size_t j, std::uint8_t byte) {
  std::int16_t& element = array[first + j / 2];
  auto word = static_cast<std::uint16_t>(element);
  if (j % 2 == 0) {
    word = static_cast<std::uint16_t>((word & 0xFF00u) | byte);
  } else {
    word = static_cast<std::uint16_t>((word & 0x00FFu) | (byte << 8));
  }
  element = static_cast<std::int16_t>(word);
}

// One row of a Copy. Rows are short (4 to 320 bytes), so fixed-size moves, the
// last one overlapping the one before, beat a library call per row.
void CopyRow(std::uint8_t* target, const std::uint8_t* source, std::size_t bytes) {
  if (bytes >= 16) {
    for (std::size_t j = 0; j + 16 < bytes; j += 16) std::memcpy(target + j, source + j, 16);
    std::memcpy(target + bytes - 16, source + bytes - 16, 16);
  } else if (bytes >= 8) {
    std::memcpy(target, source, 8);
    std::memcpy(target + bytes - 8, source + bytes - 8, 8);
  } else if (bytes >= 4) {
    std::memcpy(target, source, 4);
    std::memcpy(target + bytes - 4, source + bytes - 4, 4);
  } else {
    for (std::size_t j = 0; j < bytes; ++j) target[j] = source[j];
  }
}

// Each screen byte d under a record byte s becomes combine(d, s), row by row.
template <typename Combine>
void CombineRows(std::uint8_t* target, const std::uint8_t* source, std::size_t rowBytes, int height, Combine combine) {
  for (int r = 0; r < height; ++r, source += rowBytes, target += kScreenWidth) {
    for (std::size_t j = 0; j < rowBytes; ++j) target[j] = static_cast<std::uint8_t>(combine(target[j], source[j]));
  }
}

}  // namespace

std::vector<std::uint8_t> ReadDataFile(const std::filesystem::path& file, std::size_t limit) {
  // Opened without waiting for a writer: a FIFO or a device is refused.
  PlainFileStatus status;
  int e = 0;
  const UniqueFd f = OpenPlainFile(file, status, e);
  if (status == PlainFileStatus::kNotPlain) RaiseFatalError(error::kPathFileAccessError);
  if (!f.Valid()) RaiseFileError(e);
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  while (bytes.size() < limit) {
    const std::size_t want = std::min(sizeof chunk, limit - bytes.size());
    const ssize_t got = ::read(f.Get(), chunk, want);
    if (got < 0) {
      if (errno == EINTR) continue;  // interrupted by a signal: read again
      RaiseFileError(errno);
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

void LoadImageFile(const std::filesystem::path& file, std::span<std::int16_t> array, int firstIndex) {
  // Nothing past the longest data a header can announce is ever looked at.
  const std::vector<std::uint8_t> bytes = ReadDataFile(file, kMaxImageFileBytes);
  LoadImageData(bytes, array, firstIndex);
}

void LoadImageData(std::span<const std::uint8_t> file, std::span<std::int16_t> array, int firstIndex) {
  if (firstIndex < 0 || static_cast<std::size_t>(firstIndex) > array.size()) {
    RaiseFatalError(error::kIllegalFunctionCall);
  }
  if (file.size() < kImageHeaderBytes || file[0] != kImageMarker) RaiseFatalError(error::kBadFileMode);
  // Bytes 1-4, the segment and offset the image was saved from, are ignored: the
  // caller names the destination.
  const std::size_t length = file[5] | (static_cast<std::size_t>(file[6]) << 8);
  const auto first = static_cast<std::size_t>(firstIndex);
  // Data that would run past the array is refused before anything is stored.
  if (length > (array.size() - first) * 2) RaiseFatalError(error::kBadFileMode);

  const std::size_t present = std::min(length, file.size() - kImageHeaderBytes);
  for (std::size_t j = 0; j < present; ++j) StoreByte(array, first, j, file[kImageHeaderBytes + j]);
  // A short file keeps the bytes it had, as the DOS read did, and then fails.
  if (present < length) RaiseFatalError(error::kBadFileMode);
}

void DrawSprite(Display& display, int x, int y, std::span<const std::int16_t> array, int index, DrawAction action) {
  if (index < 0 || static_cast<std::size_t>(index) + 2 > array.size() || action > DrawAction::Xor) {
    RaiseFatalError(error::kIllegalFunctionCall);
  }
  const auto k = static_cast<std::size_t>(index);
  const int width = array[k] / 8;  // the word holds bits; the remainder is dropped
  const int height = array[k + 1];
  // No clipping: the whole rectangle is on the screen or nothing is drawn.
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > kScreenWidth - width || y > kScreenHeight - height) {
    RaiseFatalError(error::kIllegalFunctionCall);
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width);
  const std::size_t firstByte = 2 * k + 4;
  if (firstByte + rowBytes * static_cast<std::size_t>(height) > array.size() * 2) {
    RaiseFatalError(error::kIllegalFunctionCall);
  }

  const auto* source = reinterpret_cast<const std::uint8_t*>(array.data()) + firstByte;
  std::uint8_t* target = display.Pixels256().data() + y * kScreenWidth + x;
  switch (action) {
    case DrawAction::Copy:
      for (int r = 0; r < height; ++r, source += rowBytes, target += kScreenWidth) CopyRow(target, source, rowBytes);
      break;
    case DrawAction::Xor:
      CombineRows(target, source, rowBytes, height, [](std::uint8_t d, std::uint8_t s) { return d ^ s; });
      break;
    case DrawAction::Or:
      CombineRows(target, source, rowBytes, height, [](std::uint8_t d, std::uint8_t s) { return d | s; });
      break;
    case DrawAction::And:
      CombineRows(target, source, rowBytes, height, [](std::uint8_t d, std::uint8_t s) { return d & s; });
      break;
    case DrawAction::InvertedCopy:
      CombineRows(target, source, rowBytes, height, [](std::uint8_t, std::uint8_t s) { return ~s; });
      break;
  }
  // The rectangle is in mode 13h's pixels; in another mode the bytes land elsewhere.
  if (display.Mode() == DisplayMode::GraphicsMode256) {
    display.MarkChanged(x, y, width, height);
  } else {
    display.MarkChanged();
  }
}

int DataFileOpenError(PlainFileStatus status, int errnoValue) {
  if (status == PlainFileStatus::kNotPlain) return error::kPathFileAccessError;
  return errnoValue == ENOENT ? error::kFileNotFound : FileErrorFromErrno(errnoValue);
}

}  // namespace vostek
