#pragma once
// The replay's own game folder: a scratch folder of its own under the system's
// temporary directory, removed with everything in it, into which the data files
// are copied in bounded pieces so that the replay never touches the player's.

#include <filesystem>
#include <string>

namespace vostek {

class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();
  // Empty when no folder could be made.
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Copies a data file for the replay, in pieces, no further than any data file is
// read; a missing file stays missing. False with the reason in `why` otherwise.
bool CopyDataFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why);

}  // namespace vostek
