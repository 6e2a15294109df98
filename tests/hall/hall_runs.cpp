// Runs for the hall's tests and benchmark, played on the scripted backend: a
// short round (the ground targets left to walk to the gun) from an empty table,
// with a given name; copies of a run with a forged score file; and the table a
// score file shows in the game.
//
// Usage: hall_runs record DATA_DIR OUT_FILE NAME [DAY [ROUNDS]]
//          NAME as UTF-8, typed in at the name entry; DAY (from 0) moves the
//          run's date, so each day gives another recording; ROUNDS (1) rounds
//          played, the later ones entered as "Igen"
//        hall_runs many DATA_DIR OUT_DIR COUNT [full]  COUNT runs, run-N.vrec; "full":
//                                                    rounds of the whole three minutes
//        hall_runs forge IN_FILE OUT_FILE           the start score file replaced
//        hall_runs show DATA_DIR SCORE_FILE         the game's table screen, row by row
//        hall_runs share URL FILE                   the recording sent as the game sends it

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "backends/recording/recording_host.h"
#include "backends/scripted/scripted_host.h"
#include "program/hall_share.h"
#include "program/recorded_run.h"
#include "results/score_table.h"
#include "tests/support/files.h"
#include "tests/support/scripted_player.h"
#include "tests/support/seeded_screens.h"

namespace vostek {
namespace {

using test::Shows;

namespace fs = std::filesystem;
constexpr std::int64_t kSecond = 1000000;

CivilDate DayDate(int day) { return CivilDate{1990 + day / 336, 1 + (day / 28) % 12, 1 + day % 28}; }

// Plays the round in `folder`; `shown` gets the text screen of the table.
int Play(const fs::path& folder, const std::string& name, int day, Recording* recording, std::string* shown,
         int rounds = 1, bool full = false) {
  ScriptedHost host(DayDate(day), 12, 0, 0);
  host.SetTimeLimit(20 * 60 * kSecond);
  RecordingHost recorder(host);
  if (recording) *recording = RecordingStart(folder);
  Game game(recorder, folder);
  RoundState seen{};
  ScriptedPlayerOptions options;
  options.shootGround = full;  // shot, the ground targets let the round run its three minutes
  ScriptedPlayer player(host, seen, options);
  bool named = false, answered = false, bonusSeen = false;
  int played = 0;
  host.SetAgent([&](std::int64_t now) {
    seen = game.Tables().round;
    player.Act(now);
    const Display& d = game.GetDisplay();
    test::EnterAfterBonus(host, d, now, bonusSeen);
    if (d.Mode() != DisplayMode::TextMode) {
      if (answered) bonusSeen = false;
      named = answered = false;  // the next round
      return;
    }
    if (!named && Shows(d, "Indtast navn")) {
      named = true;
      host.Type(now + kSecond, (played == 0 ? name : std::string("Igen")) + "\r");
    }
    if (!answered && Shows(d, "Vil du spille igen ?")) {
      answered = true;
      if (shown)
        for (int row = 1; row <= 25; ++row) *shown += d.RowText(row) + "\n";
      ++played;
      host.Press(now + kSecond, HostKey::Character, played < rounds ? U'J' : U'N');
    }
  });
  host.Press(2 * kSecond, HostKey::Enter);  // ends the title
  const int code = game.Run();
  if (recording) FinishRecording(*recording, recorder, code, folder);
  return code;
}

bool CopyData(const fs::path& data, const fs::path& folder) {
  std::error_code ec;
  for (const char* file : kDataFileNames) fs::copy_file(data / file, folder / file, ec);
  if (ec)
    std::fprintf(stderr, "hall_runs: cannot copy the data files from %s: %s\n", data.c_str(), ec.message().c_str());
  return !ec;
}

int Record(const fs::path& data, const fs::path& out, const std::string& name, int day, int rounds = 1,
           bool full = false) {
  test::TempFolder folder;
  if (!CopyData(data, folder.Path())) return 1;
  Recording recording;
  Play(folder.Path(), name, day, &recording, nullptr, rounds, full);
  std::string error;
  if (!WriteRecording(out, recording, error)) {
    std::fprintf(stderr, "hall_runs: %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

int Forge(const fs::path& in, const fs::path& out) {
  std::ifstream file(in, std::ios::binary);
  const RecordBytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  DecodedRecording decoded = DecodeRecording(bytes);
  if (!decoded.recording) {
    std::fprintf(stderr, "hall_runs: %s: %s\n", in.c_str(), decoded.error.c_str());
    return 1;
  }
  // A table whose first line claims far more than the run made.
  HighScoreTable table{};
  table[1] = "Forged        01-01-1990   100.0%     32000";
  const ScoreFileBytes forged = EncodeScoreTable(table);
  decoded.recording->scoreFile = RecordBytes(forged.begin(), forged.end());
  std::string error;
  if (!WriteRecording(out, *decoded.recording, error)) {
    std::fprintf(stderr, "hall_runs: %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

int Show(const fs::path& data, const fs::path& scores) {
  test::TempFolder folder;
  if (!CopyData(data, folder.Path())) return 1;
  fs::copy_file(scores, folder.Path() / kScoreFileName);
  std::string shown;
  Play(folder.Path(), "Viser", 0, nullptr, &shown);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  return 0;
}

}  // namespace
}  // namespace vostek

namespace {

int Run(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "record" && argc >= 5 && argc <= 7)
    return vostek::Record(argv[2], argv[3], argv[4], argc >= 6 ? std::atoi(argv[5]) : 0,
                          argc == 7 ? std::atoi(argv[6]) : 1);
  if (what == "many" && (argc == 5 || (argc == 6 && std::string(argv[5]) == "full"))) {
    const bool full = argc == 6;
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
      const std::string file = std::string(argv[3]) + "/run-" + std::to_string(i) + ".vrec";
      if (vostek::Record(argv[2], file, "Skytte " + std::to_string(i % 1000), i, 1, full) != 0) return 1;
    }
    return 0;
  }
  if (what == "forge" && argc == 4) return vostek::Forge(argv[2], argv[3]);
  if (what == "show" && argc == 4) return vostek::Show(argv[2], argv[3]);
  if (what == "share" && argc == 4) {
    std::ifstream in(argv[3], std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vostek::ShareRun(argv[2], bytes);
    return 0;
  }
  std::fprintf(stderr, "usage: see the first comment of hall_runs.cpp\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hall_runs: %s\n", e.what());
    return 1;
  }
}
