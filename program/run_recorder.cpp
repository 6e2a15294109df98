// A game recorded while it plays, and its run so far cut where it may be proven.
#include "program/run_recorder.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

namespace vostek {

namespace fs = std::filesystem;

namespace {

template <typename T>
std::vector<T> FirstOf(const std::vector<T>& all, std::size_t count) {
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size()))};
}

}  // namespace

RunRecorder::RunRecorder(Host& host, FolderFinder findFolder, bool holdLastScreen)
    : findFolder_(std::move(findFolder)), holdLastScreen_(holdLastScreen), recorder_(host) {}

int RunRecorder::Play(const std::function<void(Game&)>& watch) {
  fs::path folder;
  // The start is taken when the game has found its folder, before it reads anything there.
  const auto findAndNote = [&] {
    folder = findFolder_();
    start_ = RecordingStart(folder);
    return folder;
  };
  Game game(recorder_, findAndNote, holdLastScreen_);
  if (watch) watch(game);
  const int exitCode = game.Run();
  whole_ = start_;
  FinishRecording(whole_, recorder_, exitCode, folder);
  return exitCode;
}

std::optional<Recording> RunRecorder::SoFar() const {
  const std::optional<RunCut>& cut = recorder_.LastCut();
  if (!cut) return std::nullopt;
  return CutRecording(start_, recorder_, *cut);
}

Recording CutRecording(const Recording& start, const RecordingHost& host, const RunCut& cut) {
  Recording r;
  r.scoreFile = start.scoreFile;
  r.dataDigest = start.dataDigest;
  r.calls = FirstOf(host.Log().Bytes(), cut.callBytes);
  r.frameHashes = FirstOf(host.FrameHashes(), cut.frames);
  r.cues = FirstOf(host.Cues(), cut.cues);
  r.cuesKept = true;
  r.consoleHash = cut.consoleHash;
  r.screenHash = cut.screenHash;
  r.goesOn = true;
  return r;
}

}  // namespace vostek
