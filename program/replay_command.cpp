// The --record and --replay commands: a game recorded into its file, and a
// file replayed with its summary printed.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/fatal_error.h"
#include "platform/plain_file.h"
#include "program/recorded_run.h"
#include "results/score_table.h"

namespace vostek {

namespace {

namespace fs = std::filesystem;

// Why a recording cannot even be decoded: it is missing, not a plain file, or
// longer than any recording (told apart from another file by its first bytes).
std::string UnreadableRecording(const fs::path& file, const PlainFileBytes& read) {
  switch (read.status) {
    case PlainFileStatus::kNotPlain:
      return std::string("cannot read the recording: it is ") + PlainFileRefusal(file, read.status);
    case PlainFileStatus::kTooLarge: {
      PlainFileStatus status;
      int error;
      const UniqueFd fd = OpenPlainFile(file, status, error);
      std::uint8_t head[4] = {};
      if (!fd.Valid() || ReadSome(fd.Get(), head, sizeof head) != sizeof head) return "cannot read the recording";
      if (!DecodeRecording(head).recording && DecodeRecording(head).error == "not a Vostek recording")
        return "not a Vostek recording";
      return "the recording is damaged (longer than any recording)";
    }
    case PlainFileStatus::kFailed:
      return std::string("cannot read the recording: ") + std::strerror(read.error);
    case PlainFileStatus::kMissing:
    case PlainFileStatus::kRead:
      break;
  }
  return "cannot read the recording";
}

std::string Hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

int Refuse(const fs::path& file, const std::string& why) {
  std::fprintf(stderr, "vostek: %s: %s\n", file.string().c_str(), why.c_str());
  return 2;
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

int PlayRecorded(Host& host, const FolderFinder& findFolder, const fs::path& file, bool holdLastScreen) {
  {
    std::ofstream probe(file, std::ios::binary | std::ios::trunc);
    if (!probe) return Refuse(file, "cannot create the recording");
  }
  const RecordedGame run = RecordGame(host, findFolder, holdLastScreen);
  std::string error;
  if (!WriteRecording(file, run.recording, error))
    std::fprintf(stderr, "vostek: %s: %s\n", file.string().c_str(), error.c_str());
  return run.exitCode;
}

int Replay(const ReplayOptions& options) { return Replay(options, {}); }

int Replay(const ReplayOptions& options, const fs::path& mismatchPictures) {
  const PlainFileBytes read = ReadPlainFile(options.file, static_cast<std::size_t>(MaxRecordingBytes()));
  if (read.status != PlainFileStatus::kRead) return Refuse(options.file, UnreadableRecording(options.file, read));
  const ReplayOutcome o = ReplayRecording(read.bytes, options.findFolder, options.watch, mismatchPictures);
  if (!o.refusal.empty()) return Refuse(options.file, o.refusal);
  if (o.stopped) {
    std::printf("replay stopped: the window was closed\n");
    return 0;
  }
  for (std::size_t i = 0; i < o.rounds.size(); ++i) {
    const ReplayedRound& l = o.rounds[i];
    std::printf("round %zu: score %d, hits %d, shots %d, %s\n", i + 1, l.score, l.hits, l.shots,
                l.caught ? "ended by a ground target at the gun" : (l.remainingSeconds < 0 ? "ran its time" : "ended"));
  }
  if (o.cut) {
    // A run cut where it may be proven: it went on, and nothing of its end is known.
    std::printf("the run goes on: its recording was cut after %zu round%s\n", o.rounds.size(),
                o.rounds.size() == 1 ? "" : "s");
    return 0;
  }
  std::printf("exit code %d\n", o.exitCode);
  const auto& saved = o.scoreFile;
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
  if (options.writeScores && wrote) {
    // Through the game's own save, all or nothing: the table goes in, the file's
    // mode, link and tail stay as they are, and a link that leads nowhere is refused.
    try {
      HighScoreTable table;
      DecodeScoreTable(*saved, table);
      SaveScoreTable(o.folder / kScoreFileName, table);
      std::printf("score file written to %s\n", (o.folder / kScoreFileName).string().c_str());
    } catch (const FatalError& e) {
      std::printf("the score file could not be written to %s: %s (error %d)\n", o.folder.string().c_str(),
                  std::string(ErrorMessage(e.number)).c_str(), e.number);
    }
  }
  return o.exitCode;
}

}  // namespace vostek
