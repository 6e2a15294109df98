#pragma once
// The plain words that go beside a fatal report on standard error: which file
// in which folder, what went wrong, and what to do. The report itself stays as
// the game always wrote it; these words are the host's, for today's players.

#include <filesystem>
#include <string>

#include "platform/fatal_error.h"

namespace vostek {

// One line, ending in a line feed, starting "vostek: ". `folder` is the folder
// the game ran in; `file` the file it worked on last (empty for none), named
// for the errors of a file operation.
std::string FatalWords(const FatalError& error, const std::filesystem::path& folder, const std::filesystem::path& file);

}  // namespace vostek
