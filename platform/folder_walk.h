#pragma once
// A folder of the user's opened by walking its path part by part from the root
// (openat), so that what is checked is what is used: the game folder and the
// settings' folder are found this way, each saying in its own words why not.

#include <filesystem>
#include <string>

#include "platform/unique_fd.h"

namespace vostek {

struct FolderWalk {
  enum class Stop {
    Reached,      // `fd` is the folder
    Missing,      // a part does not exist (and was not to be made)
    CannotMake,   // a missing part could not be made: `error`
    Failed,       // a part could not be opened: `error` (ENOTDIR for one that is no folder)
    LinkAtEnd,    // the folder itself is a symbolic link, and that was not allowed
    UnsafeLink,   // a symbolic link on the way lies in a folder others can write to
    OtherOwner,   // the folder belongs to another user
    OthersWrite,  // everyone may write to the folder
  };
  Stop stop = Stop::Failed;
  int error = 0;
  UniqueFd fd;
};

// Opens `folder` (absolute). With `create` the missing parts are made, each
// with mode 0700. A part is opened without following links; a link on the way
// is followed only where its folder lets no one else put it there, and the
// folder itself only when `linkAtEnd`. The folder must belong to this user and
// not be writable by everyone.
FolderWalk WalkToFolder(const std::filesystem::path& folder, bool create, bool linkAtEnd);

// Where a folder of the desktop's base directories lies: under `xdgHome` (the
// value of an $XDG_..._HOME) when it is absolute, as the desktop's rules say,
// else `underHome` in `home` when that is absolute; empty when neither is.
std::filesystem::path BaseFolder(const std::string& xdgHome, const std::string& home, const char* underHome);

// $HOME, or the password database's home of this user when it is unset ("" when
// neither gives one).
std::string HomeFolder();

}  // namespace vostek
