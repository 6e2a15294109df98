#pragma once
// `--record FILE` and `--replay FILE`: a whole run recorded at the host's door,
// and played again from the recording, headless or watched in a window.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "backends/pixels/screen_copy.h"
#include "backends/recording/recording.h"
#include "backends/recording/recording_host.h"
#include "backends/recording/replay_host.h"
#include "flow/game_cycle.h"
#include "platform/game_folder.h"
#include "platform/host/host.h"

namespace vostek {

// 64-bit FNV-1a over each data file's name, presence, length and bytes, in the
// order of kDataFileNames.
std::uint64_t DataDigest(const std::filesystem::path& folder);

// What a run starts from: the score file's bytes and the data digest.
Recording RecordingStart(const std::filesystem::path& folder);
// Adds what the run in `folder` received and how it ended.
void FinishRecording(Recording& recording, const RecordingHost& host, int exitCode,
                     const std::filesystem::path& folder);
// Writes the recording; false with the reason in `error`.
bool WriteRecording(const std::filesystem::path& file, const Recording& recording, std::string& error);

using FolderFinder = std::function<std::filesystem::path()>;

// Plays a whole game on `host` in the folder `findFolder` gives (found as the
// game's first step, see Game), recorded into `file`. The file is created before
// the game starts: a file that cannot be written is reported at once (exit code
// 2). Otherwise the game's exit code.
int PlayRecorded(Host& host, const FolderFinder& findFolder, const std::filesystem::path& file,
                 bool holdLastScreen = true);

// A whole game played on `host`, recorded in memory.
struct RecordedGame {
  int exitCode = 0;
  Recording recording;
};
RecordedGame RecordGame(Host& host, const FolderFinder& findFolder, bool holdLastScreen = true);

// One round of a replayed run.
struct ReplayedRound {
  int score = 0, hits = 0, shots = 0;  // as the round's play ended, before any bonus
  int remainingSeconds = 0;            // -1 when its time ran out
  bool caught = false;                 // ended by a ground target at the gun
  int bonus = 0;                       // the points its results added to the score
  // How long its play lasted as the game counts it: the ticks of the game's
  // clock (18.2 a second) from the whole second its countdown began in to its end.
  int ticks = 0;
  // The line its result put into the table with the name the player entered,
  // 43 characters; empty when it earned no place.
  std::string tableLine;
  // What was played (PlayIdentity): 64 hexadecimal digits; empty in the web build.
  std::string play;
};

// How a recording replayed: refused with the reason, or every round it played
// and how the run ended.
struct ReplayOutcome {
  std::string refusal;   // empty when the run replayed exactly
  bool stopped = false;  // the watching window was closed
  // The recording was cut (Recording::goesOn) and replayed exactly to its
  // cut: the rounds are those played so far, and nothing of an end is known.
  bool cut = false;
  Recording recording;  // as decoded
  std::vector<ReplayedRound> rounds;
  int exitCode = 0;
  std::optional<RecordBytes> scoreFile;  // the score file the replay ended with
  std::filesystem::path folder;          // where the data files were found
  DisplayMode finalMode = DisplayMode::TextMode;
  int finalWidth = 0, finalHeight = 0;  // columns and rows for the text screen
  std::uint64_t finalScreenHash = 0;
  std::string console;  // all the game wrote to standard output
  // The last frame presented in the play of the round asked for, before its
  // results, as the game drew it; empty when there was no such round.
  ScreenCopy picture;
};

// Replays the recording's bytes with the data files of the folder `findFolder`
// gives, in a temporary copy of them with the recorded score file (under the
// system's temporary directory), and checks that the run ends as the recorded
// one did. `watch`, when given, shows it at the recorded pace, steered by
// `viewer` when that is given too (a seek back throws ReplaySeekBack); the
// pictures of a frame that differs are written into `mismatchPictures` when
// it is given. `pictureOfRound` (from 1; 0 for none) asks for that round's
// last frame. A recording of a run that goes on replays to its cut.
ReplayOutcome ReplayRecording(std::span<const std::uint8_t> bytes, const FolderFinder& findFolder,
                              Host* watch = nullptr, const std::filesystem::path& mismatchPictures = {},
                              int pictureOfRound = 0, ReplayViewer* viewer = nullptr);

struct ReplayOptions {
  std::filesystem::path file;
  // Where the data files are, and the score file if asked.
  FolderFinder findFolder = [] { return std::filesystem::path("."); };
  bool writeScores = false;  // put the score file the replay saved into `folder`
  Host* watch = nullptr;     // a window to show the replay in at the recorded pace
};

// Replays the recording in a temporary copy of the folder's data files with the
// recorded score file, prints each round's results, the exit code, the score
// file and the final screen to standard output, and checks that the run ended as
// the recorded one did. Gives the game's exit code, or 2 when the recording is
// refused (damaged, cut short, another version, other game data, or a run that
// went another way); the reason is printed on standard error. A frame presented
// that differs from the recorded run's is named by its number (1 for the first),
// the round and the tick it fell in.
int Replay(const ReplayOptions& options);
// The same, writing the recorded and the replayed picture of a frame that
// differs as PNG files into `mismatchPictures`.
int Replay(const ReplayOptions& options, const std::filesystem::path& mismatchPictures);

}  // namespace vostek
