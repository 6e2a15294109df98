#pragma once
// A folder of one's own, made fresh under a given folder (the system's temporary
// folder by default) and removed with everything in it when it goes out of scope.
// The replays, the hall and the tests all take their scratch space from it.

#include <filesystem>
#include <string_view>

namespace vostek {

class ScratchFolder {
 public:
  // Makes "<under>/<prefix>XXXXXX". Path() is empty when no folder could be made.
  explicit ScratchFolder(std::string_view prefix = "vostek-", const std::filesystem::path& under = {});
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vostek
