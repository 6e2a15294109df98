// Recording a run at the host's door and replaying it against the data files it was made with.
#include "flow/recorded_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "backends/pixels/png_writer.h"
#include "backends/recording/frame_log.h"
#include "backends/recording/replay_host.h"
#include "platform/data_files.h"
#include "platform/fatal_error.h"
#include "results/score_table.h"

namespace vostek {

namespace {

namespace fs = std::filesystem;

// Records what a host delivers to a game run, and later feeds it to a fresh game to check that the
// run goes the same way. RecordGame notes the score file and data digest before the game reads
// them, and adds the hashes of the ending afterwards. ReplayRecording decodes the bytes, refuses
// other game data, plays in a scratch folder and compares frames, exit code, last screen, score
// file and output. Replay prints the outcome and, when asked, copies the saved score file back to
// the real folder.
std::optional<RecordBytes> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  RecordBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty file gives an empty value and not nullopt, so callers can tell it from one that
  // cannot be opened or read.
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Hex(std::uint64_t v) {
  // Sixteen digits and the terminating zero. Leading zeros are kept: 255 gives 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// A folder of its own under the system's temporary directory, removed with
// everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "vostek-replay-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real name. On failure
    // path_ stays empty, which ReplayRecording tests and which keeps the destructor from removing
    // anything.
    if (!ec && ::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// 0 stands for a file that cannot be read, so a recorded run and a replay that both leave no score
// file compare equal.
std::uint64_t ScoreHash(const fs::path& file) {
  const auto bytes = ReadFile(file);
  return bytes ? Fnv1a(*bytes) : 0;
}

int Refuse(const fs::path& file, const std::string& why) {
  std::fprintf(stderr, "vostek: %s: %s\n", file.string().c_str(), why.c_str());
  return 2;
}

// Where a frame fell: before the first round, in a round, or at a round's results.
struct FramePlace {
  int round = 0;
  bool playing = false;
  std::uint16_t tick = 0;
};

std::string PlaceText(const FramePlace& p) {
  const std::string tick = "tick " + std::to_string(p.tick);
  if (p.round == 0) return "at the title, " + tick;
  return (p.playing ? "in round " : "at the results of round ") + std::to_string(p.round) + ", " + tick;
}

// The message for the first frame that differs, with the pictures written when asked.
std::string FrameMismatchText(const Recording& r, std::size_t frame, const FramePlace& place, const ScreenCopy& actual,
                              bool actualShown, const fs::path& pictures) {
  // Frames count from 0 in the code and from 1 in messages and picture names: index 0 is "frame 1"
  // and frame_1_actual.png.
  const std::string number = std::to_string(frame + 1);
  std::string text = "frame " + number + " (" + PlaceText(place) + ") ";
  text += frame < r.frameHashes.size()
              ? "differs from the recorded run's"
              : "was presented, but the recorded run ended after " + std::to_string(r.frameHashes.size()) + " frames";
  // Here the replay ended too early, and `frame` is the number of frames it did present. After 80
  // of 100 frames the text says 80, and index 80 is the first missing frame, whose recorded
  // picture is written below.
  if (!actualShown)
    text = "the replay ended after " + std::to_string(frame) + " frames; the recorded run presented " +
           std::to_string(r.frameHashes.size());
  if (pictures.empty()) return text;
  std::error_code ec;
  fs::create_directories(pictures, ec);
  const fs::path expectedFile = pictures / ("frame_" + number + "_expected.png");
  const fs::path actualFile = pictures / ("frame_" + number + "_actual.png");
  ScreenCopy expected;
  if (r.frames.empty()) {
    text += "; the recording keeps no frames, so there is no recorded picture";
  } else if (!FrameFromLog(r.frames, frame, expected)) {
    text += "; the recording holds no picture of that frame";
  } else if (WriteFramePng(expected.View(), expectedFile)) {
    text += "; recorded picture " + expectedFile.string();
  }
  if (actualShown && !actual.Empty() && WriteFramePng(actual.View(), actualFile))
    text += "; replayed picture " + actualFile.string();
  return text;
}

// Writes `bytes` over the file as a file copy does (truncated, or made with the
// usual mode), giving the system's error.
std::error_code CopyInto(const fs::path& target, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return {errno, std::generic_category()};
  std::size_t done = 0;
  int error = 0;
  // A write may take less than it was given: if 4 of 10 bytes go through, the next turn offers the
  // remaining 6 from offset 4.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so it is reported as a full disk and not retried for
      // ever.
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return {error, std::generic_category()};
}

}  // namespace

std::uint64_t DataDigest(const fs::path& folder) {
  std::uint64_t hash = kFnvOffset;
  for (const char* name : kDataFileNames) {
    const std::string_view n(name);
    hash = Fnv1a(BytesOf(n), hash);
    const auto bytes = ReadFile(folder / name);
    // Presence and length go in ahead of the bytes, so a missing file differs from an empty one,
    // and bytes moved from the end of one file to another still change the digest. The length is
    // stored low byte first: 258 gives 2, 1 and six zeros.
    std::uint8_t head[9] = {static_cast<std::uint8_t>(bytes ? 1 : 0)};
    const std::uint64_t size = bytes ? bytes->size() : 0;
    for (int i = 0; i < 8; ++i) head[1 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    hash = Fnv1a(head, hash);
    if (bytes) hash = Fnv1a(*bytes, hash);
  }
  return hash;
}

Recording RecordingStart(const fs::path& folder) {
  Recording r;
  std::error_code ec;
  // An absent file leaves scoreFile unset, not empty. The replay then starts without one too, so
  // that start-up meets the same case.
  if (fs::exists(folder / kScoreFileName, ec)) r.scoreFile = ReadFile(folder / kScoreFileName);
  r.dataDigest = DataDigest(folder);
  return r;
}

// Call this once the run is over: it takes the screen, score file and console as they stand now,
// and ReplayRecording compares its own ending with them.
void FinishRecording(Recording& r, const RecordingHost& host, int exitCode, const fs::path& folder) {
  r.calls = host.Log().Bytes();
  r.exitCode = exitCode;
  r.screenHash = host.LastFrame().Hash();
  r.scoreHash = ScoreHash(folder / kScoreFileName);
  r.consoleHash = host.ConsoleHash();
  r.frameHashes = host.FrameHashes();
}

bool WriteRecording(const fs::path& file, const Recording& recording, std::string& error) {
  const RecordBytes bytes = EncodeRecording(recording);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the stream's state is tested only after it; a full
  // disk may not show sooner.
  out.close();
  if (!out) {
    error = "could not write the recording";
    return false;
  }
  return true;
}

RecordedGame RecordGame(Host& host, const FolderFinder& findFolder, bool holdLastScreen) {
  RecordedGame run;
  fs::path folder;
  RecordingHost recorder(host);
  // The start is taken when the game has found its folder, before it reads anything there.
  const auto findAndNote = [&] {
    folder = findFolder();
    run.recording = RecordingStart(folder);
    return folder;
  };
  run.exitCode = Game(recorder, findAndNote, holdLastScreen).Run();
  FinishRecording(run.recording, recorder, run.exitCode, folder);
  return run;
}

int PlayRecorded(Host& host, const FolderFinder& findFolder, const fs::path& file, bool holdLastScreen) {
  {
    // Opening truncates, so an earlier recording of that name is gone from here on, and the file
    // stays empty until WriteRecording fills it after the run.
    std::ofstream probe(file, std::ios::binary | std::ios::trunc);
    if (!probe) return Refuse(file, "cannot create the recording");
  }
  const RecordedGame run = RecordGame(host, findFolder, holdLastScreen);
  std::string error;
  if (!WriteRecording(file, run.recording, error))
    std::fprintf(stderr, "vostek: %s: %s\n", file.string().c_str(), error.c_str());
  return run.exitCode;
}

ReplayOutcome ReplayRecording(std::span<const std::uint8_t> bytes, const FolderFinder& findFolder, Host* watch,
                              const fs::path& mismatchPictures) {
  ReplayOutcome out;
  // Moves the outcome away, so a call must be followed by a return. A refusal that is not empty
  // marks the outcome as refused.
  const auto refuse = [&out](std::string why) {
    out.refusal = std::move(why);
    return std::move(out);
  };
  DecodedRecording decoded = DecodeRecording(bytes);
  if (!decoded.recording) return refuse(decoded.error);
  out.recording = std::move(*decoded.recording);
  // r refers into out, so a message that uses r has to be complete before refuse moves out away.
  const Recording& r = out.recording;
  try {
    out.folder = findFolder();
  } catch (const FatalError& e) {
    return refuse("the game folder cannot be found (error " + std::to_string(e.number) + ")");
  }
  const fs::path& folder = out.folder;
  if (DataDigest(folder) != r.dataDigest) {
    return refuse("the game data in " + folder.string() +
                  " are not those of the recorded run (a recording of another version?)");
  }

  // The run reads and writes in a copy of its folder: the real score file is left alone.
  ScratchFolder scratch;
  if (scratch.Path().empty()) return refuse("cannot create a temporary folder for the replay");
  std::error_code ec;
  for (const char* name : kDataFileNames) {
    // A missing file makes exists false with ec clear and is skipped; the digest has already shown
    // that it was missing in the recorded run too. Any real error of either call is left in ec for
    // the next line.
    if (fs::exists(folder / name, ec)) fs::copy_file(folder / name, scratch.Path() / name, ec);
    if (ec) return refuse("cannot copy " + std::string(name) + " for the replay: " + ec.message());
  }
  const fs::path scores = scratch.Path() / kScoreFileName;
  if (r.scoreFile) {
    std::ofstream file(scores, std::ios::binary);
    file.write(reinterpret_cast<const char*>(r.scoreFile->data()), static_cast<std::streamsize>(r.scoreFile->size()));
    if (!file) return refuse("cannot write the score file for the replay");
  }

  ReplayHost host(r.calls, watch);
  host.CheckFrames(r.frameHashes);
  FramePlace place;
  const auto differs = [&](std::size_t frame, bool shown) {
    return refuse("the replay went another way than the recorded run: " +
                  FrameMismatchText(r, frame, place, host.LastFrame(), shown, mismatchPictures) +
                  " (a recording of another version?)");
  };
  try {
    // The replay ends with the run: the last screen is not held.
    Game game(host, scratch.Path(), false);
    // The table as each round's play ended, before its results: the line a
    // result entered is the first one that differs after them.
    std::vector<HighScoreTable> before;
    game.OnRoundStart([&place] {
      ++place.round;
      place.playing = true;
    });
    game.OnRoundEnd([&](const RoundState& s) {
      out.rounds.push_back({s.score, s.hits, s.shots, s.remainingSeconds, s.caught != 0, {}});
      before.push_back(game.Tables().highScoreTable);
      place.playing = false;
    });
    try {
      // Run itself catches ProgramEnd, FatalError and std::exception. The mismatch and stop types
      // caught here and below must be none of these, or Run would turn them into a fatal report
      // with code 255.
      out.exitCode = game.Run();
    } catch (const FrameMismatch& e) {
      place.tick = game.GetMachine().LastTickRead();
      return differs(e.frame, true);
    }
    // Kept for the frame count check after this block, where game no longer exists.
    place.tick = game.GetMachine().LastTickRead();
    for (std::size_t i = 0; i < before.size(); ++i) {
      // The table after round i's results is the one noted at the end of round i + 1's play. The
      // last round has no successor: of three rounds, i = 2 compares before[2] with the game's
      // final table.
      const HighScoreTable& after = i + 1 < before.size() ? before[i + 1] : game.Tables().highScoreTable;
      for (std::size_t row = 1; row <= 10; ++row) {
        // When rows 4 to 10 all differ, row 4 is taken and the loop stops. A table without a
        // change leaves tableLine empty.
        if (after[row] == before[i][row]) continue;
        out.rounds[i].tableLine = after[row];
        break;
      }
    }
  } catch (const CallLogMismatch& e) {
    return refuse("the replay went another way than the recorded run: " + e.message +
                  " (a recording of another version?)");
  } catch (const ReplayStopped&) {
    // Returned without a refusal and without the closing checks, so a caller must test stopped
    // before it uses the exit code or the final screen.
    out.stopped = true;
    return out;
  }
  // Too few frames is the reason only when the recorded calls were used up; a game that ended
  // before them is named as such below.
  if (host.Finished() && host.FramesPresented() != r.frameHashes.size()) return differs(host.FramesPresented(), false);
  out.console = host.Console();
  // The first difference found gives the reason, so an early end is named ahead of the other
  // differences it brings with it.
  const char* otherwise = !host.Finished()                               ? "the game ended before the recording"
                          : out.exitCode != r.exitCode                   ? "another exit code"
                          : host.LastFrame().Hash() != r.screenHash      ? "another final screen"
                          : ScoreHash(scores) != r.scoreHash             ? "another score file"
                          : Fnv1a(BytesOf(out.console)) != r.consoleHash ? "another output"
                                                                         : nullptr;
  if (otherwise != nullptr) {
    return refuse(std::string("the replay went another way than the recorded run: ") + otherwise +
                  " (a recording of another version?)");
  }
  // The file lies in the scratch folder, which is removed on return, so its bytes are carried out
  // in the outcome.
  out.scoreFile = ReadFile(scores);
  const FrameView last = host.LastFrame().View();
  out.finalMode = last.mode;
  const bool text = last.mode == DisplayMode::TextMode;
  out.finalWidth = text ? last.columns : last.width;
  out.finalHeight = text ? last.rows : last.height;
  out.finalScreenHash = host.LastFrame().Hash();
  return out;
}

int Replay(const ReplayOptions& options) { return Replay(options, {}); }

int Replay(const ReplayOptions& options, const fs::path& mismatchPictures) {
  const auto bytes = ReadFile(options.file);
  if (!bytes) return Refuse(options.file, "cannot read the recording");
  const ReplayOutcome o = ReplayRecording(*bytes, options.findFolder, options.watch, mismatchPictures);
  if (!o.refusal.empty()) return Refuse(options.file, o.refusal);
  if (o.stopped) {
    std::printf("replay stopped: the window was closed\n");
    return 0;
  }
  for (std::size_t i = 0; i < o.rounds.size(); ++i) {
    const ReplayedRound& l = o.rounds[i];
    // Remaining seconds below 0 mean that the time ran out. caught is tested first, so it is the
    // ending printed when both hold.
    std::printf("round %zu: score %d, hits %d, shots %d, %s\n", i + 1, l.score, l.hits, l.shots,
                l.caught ? "ended by a ground target at the gun" : (l.remainingSeconds < 0 ? "ran its time" : "ended"));
  }
  std::printf("exit code %d\n", o.exitCode);
  const auto& saved = o.scoreFile;
  // Compared with the score file the run started from: the same bytes count as unchanged, while a
  // file saved by a run that started without one counts as written.
  const bool wrote = saved && saved != o.recording.scoreFile;
  if (saved) {
    std::printf("score file: %zu bytes, fnv1a64 %s%s\n", saved->size(), Hex(Fnv1a(*saved)).c_str(),
                wrote ? "" : " (unchanged)");
  } else {
    std::printf("score file: none\n");
  }
  const bool text = o.finalMode == DisplayMode::TextMode;
  std::printf("final screen: %s %dx%d, fnv1a64 %s\n", text ? "text" : "graphics", o.finalWidth, o.finalHeight,
              Hex(o.finalScreenHash).c_str());
  std::printf("console output: %zu bytes, fnv1a64 %s\n", o.console.size(), Hex(Fnv1a(BytesOf(o.console))).c_str());
  // The real file is replaced whole, and only when the replay changed the scores. A failed copy is
  // printed but does not alter the exit code.
  if (options.writeScores && wrote) {
    const fs::path target = o.folder / kScoreFileName;
    const std::error_code ec = CopyInto(target, *saved);
    if (ec)
      std::printf("the score file could not be written to %s: %s\n", o.folder.string().c_str(), ec.message().c_str());
    else
      std::printf("score file written to %s\n", target.string().c_str());
  }
  return o.exitCode;
}

}  // namespace vostek
