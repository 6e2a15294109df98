#pragma once
// The replay's own game folder: a scratch folder (platform/scratch_folder.h)
// into which the data files are copied in bounded pieces, so that the replay
// never touches the player's.

#include <filesystem>
#include <string>

#include "platform/scratch_folder.h"

namespace vostek {

// Copies a data file for the replay, in pieces, no further than any data file is
// read; a missing file stays missing. False with the reason in `why` otherwise.
bool CopyDataFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why);

}  // namespace vostek
