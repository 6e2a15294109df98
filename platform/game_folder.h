#pragma once
// Where the game runs. Started in a folder that holds its data files, it runs
// there, as it always did. An installed game started anywhere else runs in its
// game folder, $XDG_DATA_HOME/vostek (by default ~/.local/share/vostek), which it
// first fills with the installed data files; the score file there is never
// touched by this.

#include <filesystem>
#include <string>

#include "platform/data_files.h"

namespace vostek {

// What the choice depends on. Only $XDG_DATA_HOME and $HOME come from the
// environment; the installed data are found from the program's own place.
struct GameSurroundings {
  std::filesystem::path workingFolder = ".";
  std::filesystem::path installedData;  // the installed data folder; empty when the program is not installed
  std::string xdgDataHome;              // $XDG_DATA_HOME; empty when unset
  std::string home;                     // $HOME, or the password database's home when $HOME is unset
};

// The surroundings of this process: the installed data folder lies at a fixed
// place beside the program (bin/../share/vostek), found through /proc/self/exe;
// it counts only when it exists.
GameSurroundings ThisProcessSurroundings();

// $XDG_DATA_HOME/vostek when that is an absolute path, otherwise
// $HOME/.local/share/vostek. Error 76 "Path not found" when there is no home.
std::filesystem::path GameFolderPath(const GameSurroundings& surroundings);

// True when `folder` holds all seven data files.
bool HoldsDataFiles(const std::filesystem::path& folder);

// The folder the game runs in: the working folder when it holds the data files
// or the program is not installed; otherwise the game folder, created when
// missing (mode 0700, as for the user's other data), with every data file copied
// from the installed data when it is missing there or older than the installed
// one. An installed data file that is missing is error 53 "File not found"; a
// game folder that cannot be made or filled stops with the file error of that
// step (for example 75 when a part of its path is a file).
std::filesystem::path ChooseGameFolder(const GameSurroundings& surroundings);

}  // namespace vostek
