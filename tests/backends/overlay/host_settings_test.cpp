// The host's settings: written and read back, and damaged texts refused whole.
#include "backends/overlay/host_settings.h"

#include <gtest/gtest.h>

namespace vostek {
namespace {

TEST(HostSettings, ReadBackAsWritten) {
  // Only counts up to the cue's end can come back equal, since a larger one is cut down when
  // written.
  for (const HostSettings s : {HostSettings{}, HostSettings{false, 2}, HostSettings{true, kGroundTargetsTaught}}) {
    EXPECT_EQ(ParseSettings(FormatSettings(s)), s) << FormatSettings(s);
  }
  // The limit holds on writing too: 9 goes out as 3. The exact text is checked because files
  // already saved have to stay readable.
  EXPECT_EQ(FormatSettings(HostSettings{false, 9}), "sound off\nground-targets-shot 3\n");
}

TEST(HostSettings, ReadsWhatItCanAndRefusesWhatIsDamaged) {
  struct Case {
    const char* name;
    const char* text;
    // No value means the text was refused, which is not the same as the defaults that an empty
    // text gives.
    std::optional<HostSettings> settings;
  };
  // Reading starts from the defaults, sound on and count 0, and each known line replaces one of
  // them.
  const Case cases[] = {
      {"empty: the defaults", "", HostSettings{}},
      {"a name of a later version passed over", "volume 7\nsound off\n", HostSettings{false, 0}},
      {"a count past the cue's end kept at it", "ground-targets-shot 40\n", HostSettings{true, 3}},
      {"blank lines", "\nsound on\n\n", HostSettings{}},
      {"no newline at the end", "sound on", std::nullopt},
      {"a line without a value", "sound\n", std::nullopt},
      {"sound neither on nor off", "sound loud\n", std::nullopt},
      {"a count that is no number", "ground-targets-shot two\n", std::nullopt},
      {"a negative count", "ground-targets-shot -1\n", std::nullopt},
      {"binary junk", "\x01\x02\x03\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSettings(c.text), c.settings) << c.name;
  // Blank lines alone are accepted above, so here only the length can be the reason to refuse.
  EXPECT_EQ(ParseSettings(std::string(5000, '\n')), std::nullopt) << "longer than any settings file";
}

}  // namespace
}  // namespace vostek
