#pragma once
// The hidden new files a save makes beside the score file (".vut.HIG-XXXXXX"):
// those left behind by a save that was stopped before its rename are removed.

#include <filesystem>
#include <string>

namespace vostek {

// True for a name the save's new file gets: "." + `target` + "-" and six
// letters or digits.
bool IsSaveCopyName(const std::string& name, const std::string& target);

// Removes from `folder` the new files of saves of `target` that were stopped:
// only names of that exact pattern, only plain files of this user, only those
// last changed two seconds or more before this process started (a save running
// in another game meanwhile keeps its file). Does nothing where the start time
// is not known.
void RemoveStaleSaveCopies(const std::filesystem::path& folder, const std::string& target);

}  // namespace vostek
