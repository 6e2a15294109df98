// Plays one of the stored replays' runs on the scripted backend with the scripted
// player and records it, as `vostek --record` does in a window.
//
// Usage: make_replay SCENARIO DATA_DIR OUT_FILE
//   catch  one round: upper targets shot, ground targets left to walk to the gun;
//          a seeded score table, the name entry, N
//   bonus  one full round shot well enough for the bonus; no score file at start,
//          the name entry, N

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/recording/recording_host.h"
#include "backends/scripted/scripted_host.h"
#include "flow/recorded_run.h"
#include "tests/support/files.h"
#include "tests/support/scripted_player.h"
#include "tests/support/ticks.h"

namespace vostek {
namespace {

using test::kSecond;

// A table of ten lines scoring -9001 to -9010, as the game writes them.
void WriteSeededTable(const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes;
  for (int k = 1; k <= 10; ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "%-14s01-01-1990    50.0%% %9d", ("Seed " + std::to_string(k)).c_str(), -9000 - k);
    for (int i = 0; i < 43; ++i) {
      const float v = static_cast<unsigned char>(line[i]);
      std::uint32_t bits;
      std::memcpy(&bits, &v, 4);
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
  }
  test::WriteBytes(file, bytes);
}

bool Shows(const Display& d, std::string_view text) {
  for (int row = 1; row <= 25; ++row)
    if (d.RowText(row).find(text) != std::string::npos) return true;
  return false;
}

int Make(const std::string& scenario, const std::filesystem::path& data, const std::filesystem::path& out) {
  ScriptedPlayerOptions options;
  if (scenario == "catch") {
    options.shootGround = false;
  } else if (scenario != "bonus") {
    std::fprintf(stderr, "make_replay: unknown scenario %s\n", scenario.c_str());
    return 2;
  }
  test::TempFolder folder;
  test::CopyDataFiles(data, folder.Path());
  if (scenario == "catch") WriteSeededTable(folder.Path() / kScoreFileName);

  ScriptedHost host(CivilDate{1997, 12, 24}, 12, 0, 0);
  host.SetTimeLimit(20 * 60 * kSecond);
  RecordingHost recorder(host);
  Recording recording = RecordingStart(folder.Path());
  Game game(recorder, folder.Path());

  RoundState seen{};
  ScriptedPlayer player(host, seen, options);
  bool bonusSeen = false, named = false, answered = false;
  host.SetAgent([&](std::int64_t now) {
    seen = game.Tables().round;
    player.Act(now);
    const Display& d = game.GetDisplay();
    if (d.Mode() == DisplayMode::GraphicsMode256 && !bonusSeen && Shows(d, "Vostek var")) {
      bonusSeen = true;
      host.Press(now + 14 * kSecond, HostKey::Enter);  // after the count-up, one tick a point
    }
    if (d.Mode() != DisplayMode::TextMode) return;
    if (!named && Shows(d, "Indtast navn")) {
      named = true;
      host.Type(now + kSecond, scenario == "catch" ? "Fanget\r" : "Bonus Bo\r");
    }
    if (!answered && Shows(d, "Vil du spille igen ?")) {
      answered = true;
      host.Press(now + kSecond, HostKey::Character, U'N');
    }
  });
  host.Press(2 * kSecond, HostKey::Enter);  // ends the title

  const int code = game.Run();
  FinishRecording(recording, recorder, code, folder.Path());
  std::string error;
  if (!WriteRecording(out, recording, error)) {
    std::fprintf(stderr, "make_replay: %s: %s\n", out.string().c_str(), error.c_str());
    return 1;
  }
  std::printf("%s: exit code %d, %d shots fired by the player, name entry %s, %zu call log bytes\n", scenario.c_str(),
              code, player.ShotsFired(), named ? "yes" : "no", recording.calls.size());
  return 0;
}

}  // namespace
}  // namespace vostek

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_replay catch|bonus DATA_DIR OUT_FILE\n");
    return 2;
  }
  return vostek::Make(argv[1], argv[2], argv[3]);
}
