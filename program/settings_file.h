#pragma once
// The host's settings (backends/overlay/host_settings.h) kept in a small file in
// the user's config folder, $XDG_CONFIG_HOME/vostek/settings (by default
// ~/.config/vostek/settings): read once at the start, written whole whenever a
// setting changes. A damaged file, or something else in its place, never stops
// the game: it says so in one line and goes on with the defaults.

#include <cstdio>
#include <filesystem>
#include <string>

#include "backends/overlay/host_settings.h"

namespace vostek {

// What the file's place depends on: only these two come from the environment.
struct SettingsPlace {
  std::string xdgConfigHome;  // $XDG_CONFIG_HOME; empty when unset
  std::string home;           // $HOME, or the password database's home when $HOME is unset
};
SettingsPlace ThisProcessSettingsPlace();

// $XDG_CONFIG_HOME/vostek/settings when that is an absolute path, otherwise
// $HOME/.config/vostek/settings; empty when there is no home either.
std::filesystem::path SettingsFilePath(const SettingsPlace& place);

// The settings in `file`: the defaults when there is none, silently. A file
// that is damaged, a link or anything but a file in its place is passed over
// with one line on `complaints` and written anew with the defaults; a folder in
// its place is left alone (it is said so, and the defaults are used), and so is
// a path through what is not the user's own.
HostSettings LoadSettings(const std::filesystem::path& file, std::FILE* complaints);

// Writes `settings` whole: into a new file beside it, then renamed over it, so
// a reader never sees half of it and a link at its name is replaced, never
// followed. Makes the folders on the way (mode 0700) where they are missing.
// False, with the reason in `why`, when it cannot.
bool SaveSettings(const std::filesystem::path& file, const HostSettings& settings, std::string& why);

// The settings of this run, read at the start and written whole on each change;
// what goes wrong is said on standard error in one line, and the game goes on.
class KeptSettings {
 public:
  explicit KeptSettings(std::filesystem::path file);
  // This run's settings; a change stands for the run, and Keep keeps it.
  HostSettings& Current() { return settings_; }
  // Writes the settings as they are now.
  void Keep();

 private:
  std::filesystem::path file_;
  HostSettings settings_;
};

}  // namespace vostek
