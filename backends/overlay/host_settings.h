#pragma once
// What the host keeps for the player between runs: whether sound is on, and how
// many ground targets the player has shot so far (the first rounds' rat cue
// stops after three). Kept as a few "name value" lines; the desktop keeps them in
// a file in the user's config folder, the web page in the browser's storage.

#include <optional>
#include <string>
#include <string_view>

namespace vostek {

struct HostSettings {
  bool sound = true;
  int groundTargetsShot = 0;  // counted up to kGroundTargetsTaught, then no more
  friend bool operator==(const HostSettings&, const HostSettings&) = default;
};

// After this many ground targets shot the host no longer draws the rat cue.
inline constexpr int kGroundTargetsTaught = 3;

// "sound on\nground-targets-shot 2\n".
std::string FormatSettings(const HostSettings& settings);
// The settings the text holds; none when it is not such a text (damaged). A
// name it does not know is passed over, a known one missing keeps its default.
std::optional<HostSettings> ParseSettings(std::string_view text);

}  // namespace vostek
