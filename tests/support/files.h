#pragma once
// Files for tests: a fresh temporary folder of its own (unique also across test
// processes running side by side, removed with everything in it), a file read
// or written whole, and the game's data files copied into a folder.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/data_files.h"
#include "platform/scratch_folder.h"

namespace vostek::test {

// The one scratch-folder class, made under the system's temporary folder; a test
// that cannot have one stops there.
class TempFolder : public ScratchFolder {
 public:
  TempFolder() : ScratchFolder("vostek-test-") {
    if (Path().empty()) throw std::runtime_error("mkdtemp failed");
  }
};

// The whole file; empty when it cannot be read.
inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes `file` hold exactly `bytes`.
inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Copies the game's data files from the data folder `from` into `to`; throws
// when one is missing.
inline void CopyDataFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (const char* name : kDataFileNames) std::filesystem::copy_file(from / name, to / name);
}

}  // namespace vostek::test
