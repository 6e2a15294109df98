// vostek on a web page: the game in the folder /game, which the page's script
// fills with the data files and the stored score file before this runs. The
// run is recorded, as the desktop's --record does, and handed to the page,
// which sends it to the hall when the player has asked it to. With a recording
// in /watch.vrec (the page's "?watch=ID") the page shows that run instead, at
// its recorded pace.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "backends/overlay/pausing_host.h"
#include "backends/recording/recording.h"
#include "backends/web/page_imports.h"
#include "backends/web/web_host.h"
#include "platform/data_files.h"
#include "platform/plain_file.h"
#include "program/recorded_run.h"
#include "results/score_table.h"
#include "web/help_texts.h"

namespace {

constexpr const char* kWatchFile = "/watch.vrec";

int Watch(vostek::WebHost& host) {
  const vostek::PlainFileBytes read =
      vostek::ReadPlainFile(kWatchFile, static_cast<std::size_t>(vostek::MaxRecordingBytes()));
  if (read.status != vostek::PlainFileStatus::kRead) {
    vostek_watch_ended("the recording could not be read", 0);
    return 2;
  }
  const vostek::ReplayOutcome outcome = vostek::ReplayRecording(
      read.bytes, [] { return std::filesystem::path("/game"); }, &host);
  vostek_watch_ended(outcome.refusal.c_str(), outcome.stopped ? 1 : 0);
  return outcome.refusal.empty() ? outcome.exitCode : 2;
}

// The run is recorded behind the help card and the pause, which stand between
// the page and the game as in the window; the card shows by itself on the first start.
int Play(vostek::WebHost& page) {
  vostek::PublishHelpTexts();
  vostek::PauseOptions pause;
  pause.helpAtStart = !std::filesystem::exists(std::filesystem::path("/game") / vostek::kScoreFileName);
  for (const char* name : vostek::kDataFileNames) {
    if (!std::filesystem::exists(std::filesystem::path("/game") / name)) pause.helpAtStart = false;
  }
  vostek::PausingHost host(page, pause);
  const vostek::RecordedGame run = vostek::RecordGame(host, [] { return std::filesystem::path("/game"); });
  const vostek::RecordBytes bytes = vostek::EncodeRecording(run.recording);
  vostek_run_recorded(bytes.data(), static_cast<int>(bytes.size()));
  return run.exitCode;
}

}  // namespace

int main() {
  int code = 1;
  try {
    vostek::WebHost page;
    std::error_code ec;
    code = std::filesystem::exists(kWatchFile, ec) ? Watch(page) : Play(page);
  } catch (const std::exception& e) {
    std::printf("vostek: %s\n", e.what());
  }
  // The canvas keeps the last frame (the farewell or a report); the page is told.
  vostek_ended(code);
  return code;
}
