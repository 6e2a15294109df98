// mkdtemp under the given or the temporary folder; remove_all at the end.
#include "platform/scratch_folder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace vostek {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(std::string_view prefix, const fs::path& under) {
  std::error_code ec;
  const fs::path base = under.empty() ? fs::temp_directory_path(ec) : under;
  if (ec) return;
  std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

}  // namespace vostek
