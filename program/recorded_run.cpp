// Recording a run at the host's door and replaying it against the data files it was made with.
#include "program/recorded_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "backends/recording/frame_log.h"
#include "backends/recording/replay_host.h"
#include "platform/assets.h"
#include "platform/data_files.h"
#include "platform/dos_clock.h"
#include "platform/fatal_error.h"
#include "platform/plain_file.h"
#include "program/frame_mismatch.h"
#include "program/play_identity.h"
#include "program/replay_folder.h"
#include "program/run_recorder.h"
#include "results/score_table.h"

namespace vostek {

namespace {

namespace fs = std::filesystem;

// A score file holds its 1720 bytes and whatever tail it came with; a recording
// keeps at most a MiB of it, and a replay's save adds nothing to that.
constexpr std::size_t kScoreFileLimit = (1 << 20) + 4096;

// The bytes of a plain file of at most `limit` bytes; none for a missing file, a
// larger one, or one that is not a plain file.
std::optional<RecordBytes> ReadFile(const fs::path& file, std::size_t limit = kScoreFileLimit) {
  PlainFileBytes read = ReadPlainFile(file, limit);
  if (read.status != PlainFileStatus::kRead) return std::nullopt;
  return std::move(read.bytes);
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::uint64_t ScoreHash(const fs::path& file) {
  const auto bytes = ReadFile(file);
  return bytes ? Fnv1a(*bytes) : 0;
}

const char* CueName(GameCue cue) {
  switch (cue) {
    case GameCue::Shot:
      return "a shot";
    case GameCue::Hit:
      return "a hit";
    case GameCue::Escape:
      return "an escape";
    case GameCue::GroundTargetIn:
      return "a ground target coming in";
    case GameCue::Caught:
      return "a catch";
    case GameCue::TimeUp:
      return "the time up";
    case GameCue::BonusStep:
      return "a bonus step";
    case GameCue::Farewell:
      return "the farewell";
  }
  return "a cue";
}

// The first cue that differs: what the recording holds there, if anything.
std::string CueMismatchText(const Recording& r, std::size_t cue, std::size_t framesPresented) {
  std::string text = "cue " + std::to_string(cue + 1) + " after frame " + std::to_string(framesPresented);
  if (cue < r.cues.size()) {
    const CueMark& m = r.cues[cue];
    text += std::string(" differs: the recorded run gave ") + CueName(m.event.cue) + " after frame " +
            std::to_string(m.frame);
  } else {
    text += " is one the recorded run did not give";
  }
  return text;
}

// What a replay watches in each round: its identity, and how long its play
// lasted as the game counts it, from the whole second its countdown began in
// to its last clock reading.
class RoundWatch : public MachineWatcher {
 public:
  explicit RoundWatch(const RoundState& state) : state_(state), identity_(state) {}
  void Start() {
    identity_.Start();
    last_ = 0;
  }
  std::string Finish() { return identity_.Finish(); }
  int Ticks() const {
    // The first tick of that second on the round's clock, which starts at midnight.
    constexpr std::int64_t kCentisPerDay = 8640000;
    const std::int64_t first =
        (std::int64_t{state_.roundStartSecond} * 100 * kTicksPerDay + kCentisPerDay - 1) / kCentisPerDay;
    return static_cast<int>(std::max<std::int64_t>(0, std::int64_t{last_} - first));
  }
  void KeyTaken(const KeyText& key) override { identity_.KeyTaken(key); }
  void ClockReadAt(ClockRead read, std::uint32_t ticks) override {
    identity_.ClockReadAt(read, ticks);
    last_ = ticks;
  }

 private:
  const RoundState& state_;
  PlayIdentity identity_;
  std::uint32_t last_ = 0;
};

}  // namespace

std::uint64_t DataDigest(const fs::path& folder) {
  std::uint64_t hash = kFnvOffset;
  std::vector<std::uint8_t> piece(1 << 16);
  for (const char* name : kDataFileNames) {
    const std::string_view n(name);
    hash = Fnv1a(BytesOf(n), hash);
    PlainFileStatus status;
    int error;
    const UniqueFd fd = OpenPlainFile(folder / name, status, error);
    struct stat st {};
    const bool present = fd.Valid() && ::fstat(fd.Get(), &st) == 0;
    // Present (1) with its length and bytes, missing (0), or there but not a
    // plain file the game can read (2), which no run is replayed with.
    std::uint8_t head[9] = {static_cast<std::uint8_t>(present ? 1 : status == PlainFileStatus::kMissing ? 0 : 2)};
    const std::uint64_t size = present ? static_cast<std::uint64_t>(st.st_size) : 0;
    for (int i = 0; i < 8; ++i) head[1 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    hash = Fnv1a(head, hash);
    // Streamed, and only as far as the game ever reads a data file.
    for (std::uint64_t done = 0; present && done < std::min<std::uint64_t>(size, kMaxDataFileRead);) {
      const long got =
          ReadSome(fd.Get(), piece.data(),
                   static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), kMaxDataFileRead - done)));
      if (got <= 0) break;
      hash = Fnv1a(std::span(piece).first(static_cast<std::size_t>(got)), hash);
      done += static_cast<std::uint64_t>(got);
    }
  }
  return hash;
}

Recording RecordingStart(const fs::path& folder) {
  Recording r;
  std::error_code ec;
  if (fs::exists(folder / kScoreFileName, ec)) r.scoreFile = ReadFile(folder / kScoreFileName);
  r.dataDigest = DataDigest(folder);
  return r;
}

void FinishRecording(Recording& r, const RecordingHost& host, int exitCode, const fs::path& folder) {
  r.calls = host.Log().Bytes();
  r.exitCode = exitCode;
  r.screenHash = host.LastFrame().Hash();
  r.scoreHash = ScoreHash(folder / kScoreFileName);
  r.consoleHash = host.ConsoleHash();
  r.frameHashes = host.FrameHashes();
  r.cues = host.Cues();
  r.cuesKept = true;
}

bool WriteRecording(const fs::path& file, const Recording& recording, std::string& error) {
  const RecordBytes bytes = EncodeRecording(recording);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    error = "could not write the recording";
    return false;
  }
  return true;
}

RecordedGame RecordGame(Host& host, const FolderFinder& findFolder, bool holdLastScreen) {
  RunRecorder recorder(host, findFolder, holdLastScreen);
  RecordedGame run;
  run.exitCode = recorder.Play();
  run.recording = recorder.Whole();
  return run;
}

ReplayOutcome ReplayRecording(std::span<const std::uint8_t> bytes, const FolderFinder& findFolder, Host* watch,
                              const fs::path& mismatchPictures, int pictureOfRound, ReplayViewer* viewer) {
  ReplayOutcome out;
  const auto refuse = [&out](std::string why) {
    out.refusal = std::move(why);
    return std::move(out);
  };
  DecodedRecording decoded = DecodeRecording(bytes);
  if (!decoded.recording) return refuse(decoded.error);
  out.recording = std::move(*decoded.recording);
  const Recording& r = out.recording;
  try {
    out.folder = findFolder();
  } catch (const FatalError& e) {
    return refuse("the game folder cannot be found (error " + std::to_string(e.number) + ")");
  }
  const fs::path& folder = out.folder;
  for (const char* name : kDataFileNames) {
    PlainFileStatus status;
    int error;
    if (!OpenPlainFile(folder / name, status, error).Valid() && status != PlainFileStatus::kMissing) {
      return refuse(
          "the game data file " + (folder / name).string() + " is " +
          (status == PlainFileStatus::kNotPlain ? PlainFileRefusal(folder / name, status) : std::strerror(error)));
    }
  }
  if (DataDigest(folder) != r.dataDigest) {
    return refuse("the game data in " + folder.string() +
                  " are not those of the recorded run (a recording of another version?)");
  }

  // The run reads and writes in a copy of its folder: the real score file is left alone.
  const ScratchFolder scratch("vostek-replay-");
  if (scratch.Path().empty()) return refuse("cannot create a temporary folder for the replay");
  for (const char* name : kDataFileNames) {
    std::string why;
    if (!CopyDataFile(folder / name, scratch.Path() / name, why))
      return refuse("cannot copy " + std::string(name) + " for the replay: " + why);
  }
  const fs::path scores = scratch.Path() / kScoreFileName;
  if (r.scoreFile) {
    std::ofstream file(scores, std::ios::binary);
    file.write(reinterpret_cast<const char*>(r.scoreFile->data()), static_cast<std::streamsize>(r.scoreFile->size()));
    if (!file) return refuse("cannot write the score file for the replay");
  }

  ReplayHost host(r.calls, watch);
  if (watch != nullptr) host.SetViewer(viewer);
  host.CheckFrames(r.frameHashes);
  if (r.cuesKept) host.CheckCues(r.cues);
  if (r.goesOn) host.EndAtCut();
  FramePlace place;
  const auto differs = [&](std::size_t frame, bool shown) {
    return refuse("the replay went another way than the recorded run: " +
                  FrameMismatchText(r, frame, place, host.LastFrame(), shown, mismatchPictures) +
                  " (a recording of another version?)");
  };
  const auto cueDiffers = [&](std::size_t cue) {
    return refuse("the replay went another way than the recorded run: " +
                  CueMismatchText(r, cue, host.FramesPresented()) + " (a recording of another version?)");
  };
  try {
    // The replay ends with the run: the last screen is not held.
    Game game(host, scratch.Path(), false);
    const RoundState& state = game.Tables().round;
    // How each round went, watched from its start to its result.
    RoundWatch rounds(state);
    // The table as each round's play ended, before its results: the line a
    // result entered is the first one that differs after them.
    std::vector<HighScoreTable> before;
    // The score as each round's play ended: its results add the bonus to it.
    const auto noteBonus = [&] {
      if (!out.rounds.empty() && out.rounds.back().bonus < 0)
        out.rounds.back().bonus = state.score - out.rounds.back().score;
    };
    game.OnRoundStart([&] {
      noteBonus();
      ++place.round;
      place.playing = true;
      rounds.Start();
      game.GetMachine().Watch(&rounds);
    });
    game.OnRoundEnd([&](const RoundState& s) {
      game.GetMachine().Watch(nullptr);
      out.rounds.push_back(
          {s.score, s.hits, s.shots, s.remainingSeconds, s.caught != 0, -1, rounds.Ticks(), {}, rounds.Finish()});
      before.push_back(game.Tables().highScoreTable);
      if (place.round == pictureOfRound) out.picture = host.LastFrame();
      place.playing = false;
    });
    try {
      out.exitCode = game.Run();
    } catch (const FrameMismatch& e) {
      place.tick = game.GetMachine().LastTickRead();
      return differs(e.frame, true);
    } catch (const CueMismatch& e) {
      return cueDiffers(e.cue);
    } catch (const ReachedCut&) {
      out.cut = true;
      out.exitCode = 0;
    }
    noteBonus();
    place.tick = game.GetMachine().LastTickRead();
    for (std::size_t i = 0; i < before.size(); ++i) {
      const HighScoreTable& after = i + 1 < before.size() ? before[i + 1] : game.Tables().highScoreTable;
      for (std::size_t row = 1; row <= 10; ++row) {
        if (after[row] == before[i][row]) continue;
        out.rounds[i].tableLine = after[row];
        break;
      }
    }
  } catch (const CallLogMismatch& e) {
    return refuse("the replay went another way than the recorded run: " + e.message +
                  " (a recording of another version?)");
  } catch (const ReplayStopped&) {
    out.stopped = true;
    return out;
  }
  if (host.Finished() && host.FramesPresented() != r.frameHashes.size()) return differs(host.FramesPresented(), false);
  if (host.Finished() && r.cuesKept && host.CuesGiven() != r.cues.size()) return cueDiffers(host.CuesGiven());
  out.console = host.Console();
  // A cut run has no end yet: what it showed and wrote so far is all there is to check.
  const char* otherwise = !host.Finished()                               ? "the game ended before the recording"
                          : out.cut                                      ? nullptr
                          : out.exitCode != r.exitCode                   ? "another exit code"
                          : host.LastFrame().Hash() != r.screenHash      ? "another final screen"
                          : ScoreHash(scores) != r.scoreHash             ? "another score file"
                          : Fnv1a(BytesOf(out.console)) != r.consoleHash ? "another output"
                                                                         : nullptr;
  if (otherwise == nullptr && out.cut && Fnv1a(BytesOf(out.console)) != r.consoleHash) otherwise = "another output";
  if (otherwise != nullptr) {
    return refuse(std::string("the replay went another way than the recorded run: ") + otherwise +
                  " (a recording of another version?)");
  }
  out.scoreFile = ReadFile(scores);
  const FrameView last = host.LastFrame().View();
  out.finalMode = last.mode;
  const bool text = last.mode == DisplayMode::TextMode;
  out.finalWidth = text ? last.columns : last.width;
  out.finalHeight = text ? last.rows : last.height;
  out.finalScreenHash = host.LastFrame().Hash();
  return out;
}

}  // namespace vostek
