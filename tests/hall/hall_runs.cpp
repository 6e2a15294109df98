// Runs for the hall's tests and benchmark, played on the scripted backend: a
// short round (the ground targets left to walk to the gun) from an empty table,
// with a given name; copies of a run with a forged score file; and the table a
// score file shows in the game.
//
// Usage: hall_runs record DATA_DIR OUT_FILE NAME [DAY [ROUNDS]]
//          NAME as UTF-8, typed in at the name entry; DAY (from 0) moves the
//          run's date, and the player's pace, first move and misses, so each
//          day plays another round; ROUNDS (1) rounds
//          played, the later ones entered as "Igen"
//        hall_runs many DATA_DIR OUT_DIR COUNT [full]  COUNT runs, run-N.vrec; "full":
//                                                    rounds of the whole three minutes
//        hall_runs forge IN_FILE OUT_FILE           the start score file replaced
//        hall_runs show DATA_DIR SCORE_FILE         the game's table screen, row by row
//        hall_runs share URL FILE                   the recording sent as the game sends it
//        hall_runs record-on DATA_DIR OUT_FILE NAME DD-MM-YYYY [DAY]  a run whose host says that
//                                                    date (DAY as for record)
//        hall_runs cuts DATA_DIR OUT_PREFIX NAME ROUNDS DAY  a game of ROUNDS rounds, each entered:
//          the run so far as soon as each round's result is entered (OUT_PREFIX-cut-N.vrec, as
//          the web page sends it), and the whole run (OUT_PREFIX-whole.vrec)
//        hall_runs last-frame IN_FILE DATA_DIR ROUND OUT_PNG  the last frame presented in the
//          play of round ROUND of the run, before its results, as a 320x200 PNG
//        hall_runs record-placeless DATA_DIR OUT_FILE DAY  a run that starts from a full table of
//                                                    better scores, so its round enters no line
//        hall_runs costly DATA_DIR OUT_FILE NAME DAY POLLS  a run that polls POLLS times more at one
//                                                    moment (the clock held still), then as usual
//        hall_runs copy IN_FILE OUT_FILE HOW [NAME DATA_DIR]  the same play in other bytes: HOW is
//          recompress (its call log packed at another level), frameless (without its
//          frames), or rename (the name typed at the entry made NAME, of as many letters,
//          and the run recorded again with the game, so that its hashes are its own)

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "backends/pixels/png_writer.h"
#include "backends/pixels/screen_copy.h"
#include "backends/recording/recording_host.h"
#include "backends/recording/replay_host.h"
#include "backends/scripted/scripted_host.h"
#include "platform/host/host_decorator.h"
#include "program/hall_share.h"
#include "program/recorded_run.h"
#include "program/run_recorder.h"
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

// Holds the clock still for `polls` idle waits once the round is on: the game
// polls on and on at one moment, and the round then goes as it would have.
class StallingHost : public HostDecorator {
 public:
  StallingHost(Host& inner, std::int64_t from, long long polls) : HostDecorator(inner), from_(from), polls_(polls) {}
  void IdleUntil(std::int64_t micros) override {
    if (polls_ > 0 && Inner().NowMicros() >= from_) {
      --polls_;
      return;
    }
    Inner().IdleUntil(micros);
  }

 private:
  std::int64_t from_;
  long long polls_;
};

// Types `name` for the characters typed at the name entry.
class RenamingHost : public HostDecorator {
 public:
  RenamingHost(Host& inner, std::u32string name) : HostDecorator(inner), name_(std::move(name)) {}
  void Watch(const Display& display) { display_ = &display; }
  bool NextEvent(HostEvent& event) override {
    if (!Inner().NextEvent(event)) return false;
    const bool entering = display_ && display_->Mode() == DisplayMode::TextMode && Shows(*display_, "Indtast navn");
    if (event.type == HostEvent::Type::Text && entering && next_ < name_.size() && event.character != U'\r')
      event.character = name_[next_++];
    return true;
  }

 private:
  std::u32string name_;
  std::size_t next_ = 0;
  const Display* display_ = nullptr;
};

// Plays the round in `folder`; `shown` gets the text screen of the table, and
// `cuts` the run so far as soon as each round's result is entered.
int Play(const fs::path& folder, const std::string& name, int day, Recording* recording, std::string* shown,
         int rounds = 1, bool full = false, std::optional<CivilDate> date = {}, long long stalls = 0,
         std::vector<Recording>* cuts = nullptr) {
  // The day moves the time of day the run starts at, too; but a round starts its
  // clock at midnight, so what makes each day's round another play is the
  // player's: its pace, when it first moves, and which of its shots miss.
  ScriptedHost host(date.value_or(DayDate(day)), 8 + (day / 3600) % 12, day % 60, (day / 60) % 60);
  host.SetTimeLimit(20 * 60 * kSecond);
  StallingHost stalling(host, 5 * kSecond, stalls);
  RunRecorder recorder(stalling, [&folder] { return folder; });
  if (cuts) recorder.OnCut([&] { cuts->push_back(*recorder.SoFar()); });
  Game* game = nullptr;
  RoundState seen{};
  ScriptedPlayerOptions options;
  options.shootGround = full;  // shot, the ground targets let the round run its three minutes
  options.missEvery = 2 + day % 11;
  options.actEveryFrames = 1 + day / 11 % 4;
  options.firstFrameToAct = 3 * (day / 44 % 69);
  ScriptedPlayer player(host, seen, options);
  bool named = false, answered = false, bonusSeen = false;
  int played = 0;
  host.SetAgent([&](std::int64_t now) {
    seen = game->Tables().round;
    player.Act(now);
    const Display& d = game->GetDisplay();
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
  const int code = recorder.Play([&](Game& g) { game = &g; });
  if (recording) *recording = recorder.Whole();
  return code;
}

bool CopyData(const fs::path& data, const fs::path& folder) {
  std::error_code ec;
  for (const char* file : kDataFileNames) fs::copy_file(data / file, folder / file, ec);
  if (ec)
    std::fprintf(stderr, "hall_runs: cannot copy the data files from %s: %s\n", data.c_str(), ec.message().c_str());
  return !ec;
}

bool WriteRun(const fs::path& out, const Recording& recording) {
  std::string error;
  if (WriteRecording(out, recording, error)) return true;
  std::fprintf(stderr, "hall_runs: %s: %s\n", out.c_str(), error.c_str());
  return false;
}

int Record(const fs::path& data, const fs::path& out, const std::string& name, int day, int rounds = 1,
           bool full = false, std::optional<CivilDate> date = {}, long long stalls = 0) {
  test::TempFolder folder;
  if (!CopyData(data, folder.Path())) return 1;
  Recording recording;
  Play(folder.Path(), name, day, &recording, nullptr, rounds, full, date, stalls);
  std::string error;
  if (!WriteRecording(out, recording, error)) {
    std::fprintf(stderr, "hall_runs: %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

int RecordPlaceless(const fs::path& data, const fs::path& out, int day) {
  test::TempFolder folder;
  if (!CopyData(data, folder.Path())) return 1;
  HighScoreTable best{};
  for (int row = 1; row <= kTableLines; ++row)
    best[static_cast<std::size_t>(row)] = "Mester        01-01-1990   100.0%     32000";
  const ScoreFileBytes file = EncodeScoreTable(best);
  std::ofstream(folder.Path() / kScoreFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  Recording recording;
  Play(folder.Path(), "Ingen", day, &recording, nullptr);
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

std::optional<Recording> ReadRun(const fs::path& in) {
  std::ifstream file(in, std::ios::binary);
  const RecordBytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  DecodedRecording decoded = DecodeRecording(bytes);
  if (!decoded.recording) std::fprintf(stderr, "hall_runs: %s: %s\n", in.c_str(), decoded.error.c_str());
  return decoded.recording;
}

bool WriteBytes(const fs::path& out, const RecordBytes& bytes) {
  std::ofstream file(out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

int RecordCuts(const fs::path& data, const std::string& prefix, const std::string& name, int rounds, int day) {
  test::TempFolder folder;
  if (!CopyData(data, folder.Path())) return 1;
  Recording whole;
  std::vector<Recording> cuts;
  Play(folder.Path(), name, day, &whole, nullptr, rounds, false, std::nullopt, 0, &cuts);
  for (std::size_t i = 0; i < cuts.size(); ++i)
    if (!WriteRun(prefix + "-cut-" + std::to_string(i + 1) + ".vrec", cuts[i])) return 1;
  return WriteRun(prefix + "-whole.vrec", whole) ? 0 : 1;
}

// Keeps a copy of each frame presented.
class FrameKeeper : public HostDecorator {
 public:
  using HostDecorator::HostDecorator;
  void Present(const FrameView& frame) override {
    last_.Take(frame);
    Inner().Present(frame);
  }
  const ScreenCopy& Last() const { return last_; }

 private:
  ScreenCopy last_;
};

// The game played again on the recording's answers, its frames kept as they
// come: the one before the round's results is the last one kept when its play ends.
int LastFrame(const fs::path& in, const fs::path& data, int round, const fs::path& out) {
  const std::optional<Recording> run = ReadRun(in);
  if (!run) return 1;
  test::TempFolder folder;
  if (!CopyData(data, folder.Path())) return 1;
  if (run->scoreFile) WriteBytes(folder.Path() / kScoreFileName, *run->scoreFile);
  ReplayHost replay(run->calls);
  FrameKeeper keeper(replay);
  Game game(keeper, folder.Path(), false);
  int rounds = 0;
  std::optional<ScreenCopy> frame;
  game.OnRoundEnd([&](const RoundState&) {
    if (++rounds == round) frame = keeper.Last();
  });
  try {
    game.Run();
  } catch (const CallLogMismatch& e) {
    // A run that goes on ends where its call log does: its rounds so far are played.
    if (!run->goesOn) {
      std::fprintf(stderr, "hall_runs: %s: %s\n", in.c_str(), e.message.c_str());
      return 1;
    }
  }
  if (!frame || !WriteFramePng(frame->View(), out)) {
    std::fprintf(stderr, "hall_runs: no frame of round %d\n", round);
    return 1;
  }
  return 0;
}

std::uint32_t Get32(const RecordBytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void Set32(RecordBytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The file as EncodeRecording writes it, its call log packed at zlib's level 1
// instead: the header's length, the stream's length and the checksum made anew.
RecordBytes Recompressed(const Recording& r) {
  RecordBytes out = EncodeRecording(r);
  const std::size_t scoreSize = r.scoreFile ? r.scoreFile->size() : 0;
  const std::size_t lengths = 12 + 1 + 4 + scoreSize + 8 + 4 + 8 + 8 + 8;  // the log's length, then the stream's
  const std::uint32_t oldPacked = Get32(out, lengths + 4);
  uLongf packedSize = compressBound(static_cast<uLong>(r.calls.size()));
  RecordBytes packed(packedSize);
  compress2(packed.data(), &packedSize, r.calls.data(), static_cast<uLong>(r.calls.size()), 1);
  packed.resize(packedSize);
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(lengths + 8),
            out.begin() + static_cast<std::ptrdiff_t>(lengths + 8 + oldPacked));
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(lengths + 8), packed.begin(), packed.end());
  Set32(out, lengths + 4, static_cast<std::uint32_t>(packed.size()));
  out.resize(out.size() - 8);  // the old checksum
  Set32(out, 8, static_cast<std::uint32_t>(out.size() - 12));
  const std::uint64_t sum = Fnv1a(out);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
  return out;
}

int Copy(const fs::path& in, const fs::path& out, const std::string& how, const std::string& name,
         const fs::path& data) {
  std::optional<Recording> run = ReadRun(in);
  if (!run) return 1;
  RecordBytes bytes;
  if (how == "recompress") {
    bytes = Recompressed(*run);
  } else if (how == "frameless") {
    run->frames.clear();
    bytes = EncodeRecording(*run);
  } else if (how == "rename") {
    test::TempFolder folder;
    if (!CopyData(data, folder.Path())) return 1;
    if (run->scoreFile) WriteBytes(folder.Path() / kScoreFileName, *run->scoreFile);
    ReplayHost replay(run->calls);
    std::u32string wanted;
    for (const char c : name) wanted.push_back(static_cast<unsigned char>(c));
    RenamingHost renaming(replay, wanted);
    RecordingHost recorder(renaming, !run->frames.empty());
    Recording again = RecordingStart(folder.Path());
    Game game(recorder, folder.Path());
    renaming.Watch(game.GetDisplay());
    const int code = game.Run();
    FinishRecording(again, recorder, code, folder.Path());
    bytes = EncodeRecording(again);
  } else {
    std::fprintf(stderr, "hall_runs: copy takes recompress, frameless or rename\n");
    return 2;
  }
  return WriteBytes(out, bytes) ? 0 : 1;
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

constexpr int kManyFirstDay = 1000;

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
      // Days of their own, after those the tests give single runs.
      if (vostek::Record(argv[2], file, "Skytte " + std::to_string(i % 1000), kManyFirstDay + i, 1, full) != 0)
        return 1;
    }
    return 0;
  }
  if (what == "forge" && argc == 4) return vostek::Forge(argv[2], argv[3]);
  if (what == "record-on" && (argc == 6 || argc == 7)) {
    int d = 0, m = 0, y = 0;
    if (std::sscanf(argv[5], "%d-%d-%d", &d, &m, &y) != 3) return 2;
    return vostek::Record(argv[2], argv[3], argv[4], argc == 7 ? std::atoi(argv[6]) : 0, 1, false,
                          vostek::CivilDate{y, m, d});
  }
  if (what == "cuts" && argc == 7)
    return vostek::RecordCuts(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]));
  if (what == "last-frame" && argc == 6) return vostek::LastFrame(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
  if (what == "record-placeless" && argc == 5) return vostek::RecordPlaceless(argv[2], argv[3], std::atoi(argv[4]));
  if (what == "costly" && argc == 7)
    return vostek::Record(argv[2], argv[3], argv[4], std::atoi(argv[5]), 1, false, std::nullopt, std::atoll(argv[6]));
  if (what == "copy" && (argc == 5 || argc == 7))
    return vostek::Copy(argv[2], argv[3], argv[4], argc == 7 ? argv[5] : "", argc == 7 ? argv[6] : "");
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
