#pragma once
// A whole machine for tests: a scripted host whose clock starts at a fixed local
// date and time, the display, the machine services and the platform over a game
// folder (a fresh temporary one of its own unless the test names one); the
// screen read back as text, and code-page text typed into the key script.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "backends/scripted/scripted_host.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "tests/support/code_page_865.h"
#include "tests/support/files.h"
#include "tests/support/ticks.h"

namespace vostek::test {

// The local time at the scripted clock's moment 0, and how long the script may
// run before the run is abandoned (ScriptExhausted).
struct RigStart {
  CivilDate date;
  int hours = 12, minutes = 0, seconds = 0, hundredths = 0;
  std::int64_t timeLimit = 3600 * kSecond;

  // The same start at another time of day.
  constexpr RigStart At(int h, int m, int s, int c = 0) const {
    RigStart start = *this;
    start.hours = h;
    start.minutes = m;
    start.seconds = s;
    start.hundredths = c;
    return start;
  }
  constexpr RigStart WithTimeLimit(std::int64_t micros) const {
    RigStart start = *this;
    start.timeLimit = micros;
    return start;
  }
};

// The title, results and farewell stages: 24 December 1997 at noon, ten minutes of script.
inline constexpr RigStart kStageStart{{1997, 12, 24}, 12, 0, 0, 0, 600 * kSecond};
// The round's tests: 5 March 1997 at noon, an hour of script.
inline constexpr RigStart kRoundStart{{1997, 3, 5}, 12, 0, 0, 0, 3600 * kSecond};

class Rig {
  // First, so that the folder exists before the platform names it.
  std::unique_ptr<TempFolder> ownFolder_;

 public:
  // On a fresh folder of its own, removed with the rig.
  explicit Rig(const RigStart& start = kStageStart)
      : ownFolder_(std::make_unique<TempFolder>()),
        host(start.date, start.hours, start.minutes, start.seconds, start.hundredths),
        platform{machine, display, ownFolder_->Path()} {
    host.SetTimeLimit(start.timeLimit);
  }
  // On `folder`, which the rig leaves as it is.
  Rig(const RigStart& start, const std::filesystem::path& folder)
      : host(start.date, start.hours, start.minutes, start.seconds, start.hundredths),
        platform{machine, display, folder} {
    host.SetTimeLimit(start.timeLimit);
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  ScriptedHost host;
  Display display;
  Machine machine{host, display};
  Platform platform;

  const std::filesystem::path& Folder() const { return platform.folder; }
  std::int64_t Now() const { return host.Now(); }
  // A text row (1-based) as the screen shows it.
  std::string Row(int row) const { return display.RowText(row); }
};

// Types code-page text: bytes above 127 as the Unicode characters they show, by
// the code page as the rules give it (not by the game's own table).
// Returns the moment after the last key.
inline std::int64_t TypeCodePage(ScriptedHost& host, std::int64_t micros, std::string_view text,
                                 std::int64_t spacing = 60000) {
  for (unsigned char c : text) {
    if (c < 128) {
      host.Type(micros, std::string_view(reinterpret_cast<const char*>(&c), 1), spacing);
    } else {
      host.Press(micros, HostKey::Character, CodePageChar(c));
    }
    micros += spacing;
  }
  return micros;
}

}  // namespace vostek::test
