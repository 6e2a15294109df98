// The settings' lines written and read.
#include "backends/overlay/host_settings.h"

#include <algorithm>
#include <charconv>

namespace vostek {

// Writes the settings as lines of a name, a space and a value, and reads them back. Both ways keep
// the count of ground targets within 0 to kGroundTargetsTaught. Reading is all or nothing: a
// malformed line gives no settings, not half of them, while empty text gives the defaults and a
// repeated name takes its last value.
std::string FormatSettings(const HostSettings& s) {
  return std::string("sound ") + (s.sound ? "on" : "off") + "\nground-targets-shot " +
         std::to_string(std::clamp(s.groundTargetsShot, 0, kGroundTargetsTaught)) + "\n";
}

std::optional<HostSettings> ParseSettings(std::string_view text) {
  HostSettings s;
  // A settings file is a few short lines; anything long is not one.
  if (text.size() > 4096) return std::nullopt;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // every line ends with a newline
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.empty()) continue;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, space), value = line.substr(space + 1);
    if (name == "sound") {
      if (value != "on" && value != "off") return std::nullopt;
      s.sound = value == "on";
    } else if (name == "ground-targets-shot") {
      int n = 0;
      const auto [at, error] = std::from_chars(value.data(), value.data() + value.size(), n);
      // from_chars stops at the first character that is no digit, so the end is checked too: "2x"
      // is refused, as are "", "-1" and a number too large for int.
      if (error != std::errc{} || at != value.data() + value.size() || n < 0) return std::nullopt;
      s.groundTargetsShot = std::min(n, kGroundTargetsTaught);
    }
  }
  return s;
}

}  // namespace vostek
