// Plays one of the stored replays' runs on the scripted backend with the scripted
// player and records it, as `vostek --record` does in a window.
//
// Every frame is kept in the recording, so that a replay that differs can show
// the recorded picture.
//
// Usage: make_replay SCENARIO DATA_DIR OUT_FILE
//   catch        one round: upper targets shot, ground targets left to walk to the
//                gun; a seeded score table, the name entry, N
//   bonus        one full round shot well enough for the bonus, its count-up; no
//                score file at start, the name entry, N
//   idle_catch   the title ended at once, a round in which nothing is shot, ended
//                by the first ground target at the gun; the name entry, N
//   two_rounds   as catch, then J: a second round (the mode change and the default
//                palette), then N
//   fatal_round  the title, then VUTS20.PIC missing: the fatal report
//                at the round's start, at an interactive console, and its key
//   close_name   as catch, the window closed during the name entry

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/recording/recording_host.h"
#include "backends/scripted/scripted_host.h"
#include "program/recorded_run.h"
#include "tests/support/files.h"
#include "tests/support/scripted_player.h"
#include "tests/support/seeded_screens.h"
#include "tests/support/ticks.h"

namespace vostek {
namespace {

using test::Shows;
using test::WriteSeededTable;

using test::kSecond;

int Make(const std::string& scenario, const std::filesystem::path& data, const std::filesystem::path& out) {
  ScriptedPlayerOptions options;
  const bool seeded = scenario != "bonus";
  if (scenario == "catch" || scenario == "two_rounds" || scenario == "close_name") {
    options.shootGround = false;
  } else if (scenario == "idle_catch") {
    options.shootGround = false;
    options.shootUpper = false;
  } else if (scenario != "bonus" && scenario != "fatal_round") {
    std::fprintf(stderr, "make_replay: unknown scenario %s\n", scenario.c_str());
    return 2;
  }
  test::TempFolder folder;
  test::CopyDataFiles(data, folder.Path());
  if (scenario == "fatal_round") std::filesystem::remove(folder.Path() / "VUTS20.PIC");
  if (seeded) WriteSeededTable(folder.Path() / kScoreFileName);

  ScriptedHost host(CivilDate{1997, 12, 24}, 12, 0, 0);
  host.SetTimeLimit(20 * 60 * kSecond);
  if (scenario == "fatal_round") host.SetInteractive(true);
  RecordingHost recorder(host, true);
  Recording recording = RecordingStart(folder.Path());
  Game game(recorder, folder.Path());

  RoundState seen{};
  ScriptedPlayer player(host, seen, options);
  bool bonusSeen = false, named = false, fatalSeen = false;
  int answers = 0;
  host.SetAgent([&](std::int64_t now) {
    seen = game.Tables().round;
    player.Act(now);
    const Display& d = game.GetDisplay();
    test::EnterAfterBonus(host, d, now, bonusSeen);
    if (!fatalSeen && host.Console().find("Hit any key") != std::string::npos) {
      fatalSeen = true;
      host.Press(now + kSecond, HostKey::Enter);
    }
    if (d.Mode() != DisplayMode::TextMode) return;
    if (!named && Shows(d, "Indtast navn")) {
      named = true;
      if (scenario == "close_name") {
        host.Type(now + kSecond, "Luk");
        host.Quit(now + 2 * kSecond);
      } else {
        host.Type(now + kSecond, scenario == "bonus" ? "Bonus Bo\r" : "Fanget\r");
      }
    }
    if (answers == 0 && Shows(d, "Vil du spille igen ?")) {
      ++answers;
      if (scenario == "two_rounds") {
        host.Press(now + kSecond, HostKey::Character, U'J');
        named = false;
      } else {
        host.Press(now + kSecond, HostKey::Character, U'N');
      }
    } else if (answers == 1 && !Shows(d, "Vil du spille igen ?")) {
      answers = 2;  // the second round has begun
    } else if (answers == 2 && Shows(d, "Vil du spille igen ?")) {
      answers = 3;
      host.Press(now + kSecond, HostKey::Character, U'N');
    }
  });
  host.Press(2 * kSecond, HostKey::Enter);  // ends the title

  const int code = game.Run();
  FinishRecording(recording, recorder, code, folder.Path());
  recording.frames = recorder.TakeFrames();
  std::string error;
  if (!WriteRecording(out, recording, error)) {
    std::fprintf(stderr, "make_replay: %s: %s\n", out.string().c_str(), error.c_str());
    return 1;
  }
  std::printf(
      "%s: exit code %d, %d shots fired by the player, name entry %s, %zu call log bytes, %zu frames (%zu bytes)\n",
      scenario.c_str(), code, player.ShotsFired(), named ? "yes" : "no", recording.calls.size(),
      recording.frameHashes.size(), recording.frames.size());
  return 0;
}

}  // namespace
}  // namespace vostek

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_replay SCENARIO DATA_DIR OUT_FILE\n");
    return 2;
  }
  try {
    return vostek::Make(argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_replay: %s\n", e.what());
    return 1;
  }
}
