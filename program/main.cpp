// vostek: the shooting gallery in a desktop window. Runs in the current folder
// when it holds the data files, otherwise (installed) in the game folder; the
// score file vut.HIG lies beside the data files. The window (SDL and all it
// brings) and the hall's client (HTTP and TLS) are modules of their own, loaded
// only by a run that uses them: a headless replay, --version and --help load
// neither.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "backends/overlay/coaching_host.h"
#include "backends/overlay/pausing_host.h"
#include "backends/sound/sounding_host.h"
#include "flow/game_cycle.h"
#include "platform/fatal_error.h"
#include "platform/game_folder.h"
#include "program/hall_loader.h"
#include "program/options.h"
#include "program/recorded_run.h"
#include "program/settings_file.h"
#include "program/window_loader.h"
#include "results/score_table.h"

namespace {

// True on the very first start of a game that can start: no score file yet
// where the game will keep it. Asked without making or filling the game folder,
// which is the game's own step; where the data files are missing the game only
// reports that.
bool FirstStart(const vostek::GameSurroundings& surroundings) {
  std::error_code error;
  const auto absent = [&error](const std::filesystem::path& folder) {
    return !std::filesystem::exists(folder / vostek::kScoreFileName, error) && !error;
  };
  if (vostek::HoldsDataFiles(surroundings.workingFolder)) return absent(surroundings.workingFolder);
  if (surroundings.installedData.empty() || !vostek::HoldsDataFiles(surroundings.installedData)) return false;
  try {
    return absent(vostek::GameFolderPath(surroundings));
  } catch (...) {
    return false;  // no home: the game reports that itself
  }
}

}  // namespace

int main(int argc, char** argv) {
  vostek::IgnoreOutputSignals();
  const vostek::CommandLine command = vostek::ReadCommandLine(argc, argv);
  if (command.action != vostek::CommandAction::Play) return vostek::AnswerCommandLine(command);
  const vostek::Options& o = command.options;
  const bool timing = o.timing;
  const bool wait = o.wait;
  const auto findFolder = [] { return vostek::ChooseGameFolder(vostek::ThisProcessSurroundings()); };
  try {
    if (!o.replay.empty() && !o.watch)
      return vostek::Replay({o.replay, findFolder, o.writeScores, nullptr}, o.mismatchPictures);
    // The hall's client is loaded before the game starts, so that a library it
    // lacks is told before a run is played for nothing.
    std::optional<vostek::LoadedHallClient> hall;
    if (!o.hall.empty() && o.replay.empty()) hall.emplace();
    vostek::LoadedWindow loaded;
    vostek::Host& window = loaded.GetHost();
    // The sound answers the game's cues in the window, a watched replay's too;
    // the player's choice (F2) is kept in the settings file. Its device comes
    // with the window's module.
    vostek::KeptSettings settings(vostek::SettingsFilePath(vostek::ThisProcessSettingsPlace()));
    const auto keepSound = [&settings](bool on) {
      settings.Current().sound = on;
      settings.Keep();
    };
    const auto openSound = [&loaded](vostek::SoundEngine& engine) { return loaded.OpenSound(engine); };
    vostek::SoundingHost sound(window, {o.sound && settings.Current().sound, openSound, keepSound, timing});
    const auto soundTiming = [&sound, timing](int code) {
      if (timing) std::fputs(sound.TimingReport().c_str(), stderr);
      return code;
    };
    if (!o.replay.empty()) {
      const int code = vostek::Replay({o.replay, findFolder, o.writeScores, &sound}, o.mismatchPictures);
      sound.PlayOut();  // the last effect (the farewell's) rings out before the window goes
      return soundTiming(code);
    }
    // The pause stands between the window and the game (and its recording), so
    // that the game never sees the time it spent suspended.
    vostek::PauseOptions pause;
    pause.pauseOnFocusLoss = o.focusPause;
    // The help card on the first start, where somebody is there to read it.
    pause.helpAtStart = wait && loaded.Watched() && FirstStart(vostek::ThisProcessSurroundings());
    // The first rounds' rat cue stands between the pause and the window, so the
    // pause's marks and the cue are drawn together; its count of rats shot is
    // kept with the settings.
    vostek::CoachingHost coach(sound, settings.Current(), [&settings] { settings.Keep(); });
    vostek::PausingHost host(coach, pause);
    if (hall) {
      // The run is recorded in memory and sent when the game has ended.
      const vostek::RecordedGame run = vostek::RecordGame(host, findFolder, wait);
      std::string error;
      if (!o.record.empty() && !vostek::WriteRecording(o.record, run.recording, error))
        std::fprintf(stderr, "vostek: %s: %s\n", o.record.c_str(), error.c_str());
      hall->ShareRun(o.hall, vostek::EncodeRecording(run.recording));
      return soundTiming(run.exitCode);
    }
    if (!o.record.empty()) return soundTiming(vostek::PlayRecorded(host, findFolder, o.record, wait));
    vostek::Game game(host, findFolder, wait);
    const int code = game.Run();
    if (timing) {
      const auto& t = game.GetMachine().Timing();
      std::fprintf(stderr, "ticks %lld, latest %.3f ms, later than 2 ms: %lld\n", static_cast<long long>(t.ticks),
                   static_cast<double>(t.maxLateMicros) / 1000.0, static_cast<long long>(t.lateOver2ms));
    }
    return soundTiming(code);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vostek: %s\n", e.what());
    return 1;
  }
}
