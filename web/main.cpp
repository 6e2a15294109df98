// vostek on a web page: the game in the folder /game, which the page's script
// fills with the data files and the stored score file before this runs. The
// run is recorded, as the desktop's --record does, and handed to the page,
// which sends it to the hall when the player has asked it to: cut right after
// each round's result is entered, and whole when the game ends. With a recording
// in /watch.vrec (the page's "?watch=ID", or a file the player chose) the page
// shows that run instead, steered by its watch player.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "backends/overlay/coaching_host.h"
#include "backends/overlay/host_settings.h"
#include "backends/overlay/pausing_host.h"
#include "backends/recording/call_pace.h"
#include "backends/recording/recording.h"
#include "backends/web/page_imports.h"
#include "backends/web/web_host.h"
#include "platform/data_files.h"
#include "platform/plain_file.h"
#include "program/recorded_run.h"
#include "program/run_recorder.h"
#include "results/score_table.h"
#include "web/help_texts.h"
#include "web/watch_viewer.h"

namespace {

constexpr const char* kWatchFile = "/watch.vrec";

std::filesystem::path GameFolder() { return "/game"; }

// The run's length on its own clock, for the watch player's timeline.
double SpanMillis(const vostek::PlainFileBytes& read) {
  const vostek::DecodedRecording decoded = vostek::DecodeRecording(read.bytes);
  if (!decoded.recording) return 0.0;
  vostek::CallPace pace;
  pace.Take(decoded.recording->calls);
  return static_cast<double>(pace.SpanMicros()) / 1000.0;
}

// Replayed until the viewer leaves: a seek back replays from the start, and
// the end stays on view until the viewer seeks again.
int Watch(vostek::WebHost& host) {
  const vostek::PlainFileBytes read =
      vostek::ReadPlainFile(kWatchFile, static_cast<std::size_t>(vostek::MaxRecordingBytes()));
  if (read.status != vostek::PlainFileStatus::kRead) {
    vostek_watch_ended("the recording could not be read", 0);
    return 2;
  }
  vostek_watch_span(SpanMillis(read));
  vostek::PageViewer viewer;
  for (;;) {
    vostek::ReplayOutcome outcome;
    try {
      outcome = vostek::ReplayRecording(read.bytes, GameFolder, &host, {}, 0, &viewer);
    } catch (const vostek::ReplaySeekBack& back) {
      viewer.SeekAgain(back.micros);
      continue;
    }
    vostek_watch_ended(outcome.refusal.c_str(), outcome.stopped ? 1 : 0);
    if (!outcome.refusal.empty()) return 2;
    if (outcome.stopped || !viewer.WaitForSeek()) return outcome.exitCode;
  }
}

// The run is recorded behind the help card, the pause and the first rounds'
// rat cue, which stand between the page and the game as in the window; the
// card shows by itself on the first start.
int Play(vostek::WebHost& page) {
  vostek::PublishHelpTexts();
  vostek::PauseOptions pause;
  pause.helpAtStart = !std::filesystem::exists(GameFolder() / vostek::kScoreFileName);
  for (const char* name : vostek::kDataFileNames) {
    if (!std::filesystem::exists(GameFolder() / name)) pause.helpAtStart = false;
  }
  // The page keeps the sound's choice itself; the count of rats shot is kept
  // through it.
  vostek::HostSettings settings;
  settings.groundTargetsShot = vostek_ground_targets_shot();
  vostek::CoachingHost coach(page, settings,
                             [&settings] { vostek_keep_ground_targets_shot(settings.groundTargetsShot); });
  vostek::PausingHost host(coach, pause);
  vostek::RunRecorder run(host, GameFolder);
  run.OnCut([&run] {
    if (const std::optional<vostek::Recording> soFar = run.SoFar()) {
      const vostek::RecordBytes bytes = vostek::EncodeRecording(*soFar);
      vostek_run_cut(bytes.data(), static_cast<int>(bytes.size()));
    }
  });
  const int exitCode = run.Play();
  const vostek::RecordBytes bytes = vostek::EncodeRecording(run.Whole());
  vostek_run_recorded(bytes.data(), static_cast<int>(bytes.size()));
  return exitCode;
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
