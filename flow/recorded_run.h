#pragma once
// `--record FILE` and `--replay FILE`: a whole run recorded at the host's door,
// and played again from the recording, headless or watched in a window.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "backends/recording/recording.h"
#include "backends/recording/recording_host.h"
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
