// A model of a newcomer's first three rounds, with the first rounds' rat cue and
// without it. The newcomer plays as the card says, at a person's pace (a key
// decision every fifth to seventh frame, about a third of a second), watching the upper
// rows, turning two steps at a time: a rat is seen only when it is almost at the
// gun, unless the cue points it out. Without the cue the rule clicks after two lost rounds; with it, once
// the cue has taught three rats. Both are models, not people: the figures say
// how much the cue changes the first rounds for such a player, no more.
//
// Usage: newcomer_rounds DATA_DIR [STARTS]
//   prints each round's length in game seconds for STARTS start times (5), each
//   way, and the median of each round.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/overlay/coaching_host.h"
#include "backends/scripted/scripted_host.h"
#include "flow/game_cycle.h"
#include "results/score_table.h"
#include "tests/support/files.h"
#include "tests/support/scripted_player.h"
#include "tests/support/seeded_screens.h"
#include "tests/support/ticks.h"

namespace vostek {
namespace {

using test::kSecond;
using test::Shows;

constexpr int kRounds = 3;
constexpr int kRoundsLostBeforeTheRuleClicks = 2;

// The lengths of the first three rounds, in game seconds.
std::vector<double> FirstRounds(const std::filesystem::path& data, int start, bool cue) {
  test::TempFolder folder;
  test::CopyDataFiles(data, folder.Path());
  ScriptedHost window(CivilDate{2027, 1, 4}, 9, 0, 0);
  window.SetTimeLimit(30 * 60 * kSecond);
  HostSettings settings;
  CoachingHost coach(window, settings, nullptr);
  Host& host = cue ? static_cast<Host&>(coach) : static_cast<Host&>(window);
  Game game(host, folder.Path(), false);

  std::vector<double> lengths;
  std::int64_t roundStart = 0;
  game.OnRoundStart([&] { roundStart = window.Now(); });
  game.OnRoundEnd([&](const RoundState&) {
    lengths.push_back(static_cast<double>(window.Now() - roundStart) / static_cast<double>(kSecond));
  });

  RoundState seen{};
  ScriptedPlayerOptions options;
  options.actEveryFrames = 5 + start % 3;  // each start a player of another rhythm
  options.turnsPerAction = 2;
  options.groundSeenFramesLeft = 2;
  options.firstFrameToAct = 3 * start;
  options.groundCued = [&](std::int16_t kind) {
    if (cue) {
      if (settings.groundTargetsShot >= kGroundTargetsTaught) return true;  // taught
      const auto& shown = window.Overlays();
      return !shown.empty() && (kind == 3 ? shown.back().overlay.ratFromLeft : shown.back().overlay.ratFromRight);
    }
    return static_cast<int>(lengths.size()) >= kRoundsLostBeforeTheRuleClicks;
  };
  ScriptedPlayer player(window, seen, options);
  bool bonusSeen = false, named = false, asked = false;
  std::uint16_t lastTick = 0;
  std::int64_t stillSince = 0;
  window.SetAgent([&](std::int64_t now) {
    seen = game.Tables().round;
    player.Act(now);
    const Display& d = game.GetDisplay();
    test::EnterAfterBonus(window, d, now, bonusSeen);
    // A round's end that waits for Enter (after its time or its bonus) gets it
    // once the picture has stood still for a few seconds.
    if (seen.frameStartTick != lastTick || d.Mode() == DisplayMode::TextMode) {
      lastTick = seen.frameStartTick;
      stillSince = now;
    } else if (seen.remainingSeconds == -1 && now - stillSince > 3 * kSecond) {
      stillSince = now + 10 * kSecond;
      window.Press(now, HostKey::Enter);
    }
    if (d.Mode() != DisplayMode::TextMode) {
      bonusSeen = false;
      named = asked = false;
      return;
    }
    if (!named && Shows(d, "Indtast navn")) {
      named = true;
      window.Type(now + kSecond, "Ny\r");
    }
    if (!asked && Shows(d, "Vil du spille igen ?")) {
      asked = true;
      window.Press(now + kSecond, HostKey::Character, static_cast<int>(lengths.size()) >= kRounds ? U'N' : U'J');
    }
  });
  window.Press(2 * kSecond, HostKey::Enter);  // ends the title
  game.Run();
  lengths.resize(kRounds);
  return lengths;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int Run(const std::filesystem::path& data, int starts) {
  for (const bool cue : {false, true}) {
    std::vector<std::vector<double>> byRound(kRounds);
    std::printf("%s the rat cue:\n", cue ? "with" : "without");
    for (int s = 0; s < starts; ++s) {
      const std::vector<double> lengths = FirstRounds(data, s, cue);
      std::printf("  start %d:", s);
      for (int r = 0; r < kRounds; ++r) {
        std::printf(" %6.1f s", lengths[static_cast<std::size_t>(r)]);
        byRound[static_cast<std::size_t>(r)].push_back(lengths[static_cast<std::size_t>(r)]);
      }
      std::printf("\n");
    }
    std::printf("  median: ");
    for (const auto& round : byRound) std::printf(" %6.1f s", Median(round));
    std::printf("\n");
  }
  return 0;
}

}  // namespace
}  // namespace vostek

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: newcomer_rounds DATA_DIR [STARTS]\n");
    return 2;
  }
  try {
    return vostek::Run(argv[1], argc > 2 ? std::atoi(argv[2]) : 5);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "newcomer_rounds: %s\n", e.what());
    return 1;
  }
}
