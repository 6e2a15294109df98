// The game's cues in the stored runs, held against a second reading of the same
// runs made from their kept frames alone: a muzzle flash that appears is a shot,
// a hit sprite that appears is a hit (of the row it stands in, or of the side the
// last shot went to on the ground), a rat at its first step is a ground target
// coming in, the farewell's text is the farewell. The escapes follow from
// the score (every shot costs 2, each hit earns what its aim earns, each escape
// costs 10), the round endings and bonus steps from each round's result.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "backends/recording/frame_log_reader.h"
#include "platform/assets.h"
#include "platform/data_files.h"
#include "program/recorded_run.h"
#include "results/score_table.h"
#include "round/gun.h"
#include "round/round_state.h"
#include "tests/e2e/game_data_fixture.h"

namespace vostek {

// GoogleTest shows a cue as this when a comparison fails.
void PrintTo(const CueMark& c, std::ostream* out) {
  *out << "{frame " << c.frame << ", cue " << static_cast<int>(c.event.cue) << ", kind " << int{c.event.kind} << "}";
}

namespace {

const std::filesystem::path kReplays = VOSTEK_REPLAYS_DIR;

// Whether the frame shows sprite `index` of `sprites` with its corner at (x, y).
bool Shows(const FrameView& frame, const SpriteStore& sprites, int index, int x, int y) {
  if (frame.mode != DisplayMode::GraphicsMode256 || frame.pixels == nullptr) return false;
  const int width = sprites[static_cast<std::size_t>(index)] / 8;
  const int height = sprites[static_cast<std::size_t>(index) + 1];
  if (x < 0 || y < 0 || x + width > frame.width || y + height > frame.height) return false;
  const auto* image = reinterpret_cast<const std::uint8_t*>(sprites.data()) + 2 * index + 4;
  for (int r = 0; r < height; ++r) {
    if (std::memcmp(frame.pixels + (y + r) * frame.width + x, image + r * width, static_cast<std::size_t>(width)) != 0)
      return false;
  }
  return true;
}

// Appears in `now` and was not so in `before`.
bool Appears(const FrameView& now, const FrameView& before, const SpriteStore& sprites, int index, int x, int y) {
  return Shows(now, sprites, index, x, y) && !Shows(before, sprites, index, x, y);
}

bool IsFarewell(const FrameView& frame) {
  if (frame.mode != DisplayMode::TextMode || frame.cells == nullptr) return false;
  std::string text;
  for (int i = 0; i < frame.columns * frame.rows; ++i) text.push_back(static_cast<char>(frame.cells[i].ch));
  return text.find("Thanks for using a program from TZR Products.") != std::string::npos;
}

// The cues the frames show, and what the reading learnt on the way.
struct FrameReading {
  std::vector<CueMark> cues;
  int hitPoints = 0;
  int shots = 0;
};

FrameReading ReadFrames(const Recording& r, const SpriteStore& sprites) {
  FrameReading reading;
  FrameLogReader log(r.frames);
  ScreenCopy now, before;
  int lastAim = 0;
  bool farewellSeen = false;
  for (std::uint32_t f = 0; log.Next(now); ++f, before = now) {
    const FrameView n = now.View();
    const FrameView b = before.Empty() ? FrameView{} : before.View();
    // The order of the game's own frame: targets coming in, hits, then a shot.
    // A target that comes in takes its first step in the same frame: its spawn
    // picture is never shown, its walking one a step in is.
    for (const int kind : {3, 4}) {
      const TargetKindInfo& info = kTargetKinds[static_cast<std::size_t>(kind)];
      const int x = info.startX + info.step;
      if (Appears(n, b, sprites, x % 2 == 0 ? info.frameA : info.frameB, x, info.rowY))
        reading.cues.push_back({f, {GameCue::GroundTargetIn, static_cast<std::uint8_t>(kind)}});
    }
    for (const int kind : {1, 2, 3}) {  // the ground's two kinds share a row and a sprite
      const TargetKindInfo& info = kTargetKinds[static_cast<std::size_t>(kind)];
      for (int x = 0; x < 320; ++x) {
        if (!Appears(n, b, sprites, info.hitSprite, x, info.rowY)) continue;
        const int hitKind = kind < 3 ? kind : (lastAim == 1 ? 3 : 4);
        reading.cues.push_back({f, {GameCue::Hit, static_cast<std::uint8_t>(hitKind)}});
        const ShotRow& row = kShotTable[static_cast<std::size_t>(lastAim)];
        reading.hitPoints += kind >= 3 ? kGroundHitPoints : kind == 1 ? row.pointsKind1 : row.pointsKind2;
      }
    }
    for (int aim = 1; aim <= 7; ++aim) {
      const ShotRow& row = kShotTable[static_cast<std::size_t>(aim)];
      if (!Appears(n, b, sprites, row.flashSprite, row.flashX, row.flashY)) continue;
      reading.cues.push_back({f, {GameCue::Shot, 0}});
      ++reading.shots;
      lastAim = aim;
    }
    // The farewell's cue follows its frame's present.
    if (!farewellSeen && IsFarewell(n)) {
      farewellSeen = true;
      reading.cues.push_back({f + 1, {GameCue::Farewell, 0}});
    }
  }
  EXPECT_EQ(log.Read(), r.frameHashes.size()) << "every kept frame read";
  return reading;
}

std::vector<CueMark> Only(const std::vector<CueMark>& cues, std::initializer_list<GameCue> kinds) {
  std::vector<CueMark> some;
  for (const CueMark& c : cues)
    if (std::find(kinds.begin(), kinds.end(), c.event.cue) != kinds.end()) some.push_back(c);
  // Within one frame the game names its hits slot by slot, the reading place by place.
  std::stable_sort(some.begin(), some.end(), [](const CueMark& a, const CueMark& b) {
    return a.frame != b.frame ? a.frame < b.frame : a.event.cue < b.event.cue;
  });
  return some;
}

int Count(const std::vector<CueMark>& cues, GameCue kind) {
  return static_cast<int>(
      std::count_if(cues.begin(), cues.end(), [kind](const CueMark& c) { return c.event.cue == kind; }));
}

class CueReading : public test::GameDataFolder {};

TEST_F(CueReading, TheCuesOfTheStoredRunsAreWhatTheirFramesShow) {
  SpriteStore sprites{};
  LoadImageFile(folder_.Path() / kRoundSpriteFile, sprites, 1);
  for (const char* name : {"catch", "bonus", "idle_catch", "two_rounds", "close_name"}) {
    SCOPED_TRACE(name);
    const Recording r = test::StoredRecording(kReplays / (std::string(name) + ".vrec"));
    ASSERT_TRUE(r.cuesKept);
    ASSERT_FALSE(r.frames.empty()) << "the stored runs keep their frames";
    const FrameReading reading = ReadFrames(r, sprites);
    const auto seen = {GameCue::Shot, GameCue::Hit, GameCue::GroundTargetIn, GameCue::Farewell};
    EXPECT_EQ(Only(r.cues, seen), Only(reading.cues, seen));

    const ReplayOutcome replay =
        ReplayRecording(test::ReadBytes(kReplays / (std::string(name) + ".vrec")), [this] { return folder_.Path(); });
    ASSERT_TRUE(replay.refusal.empty()) << replay.refusal;
    int shots = 0, score = 0, caught = 0, timeUp = 0, bonus = 0;
    for (const ReplayedRound& round : replay.rounds) {
      shots += round.shots;
      score += round.score;
      caught += round.caught ? 1 : 0;
      timeUp += round.remainingSeconds == -1 ? 1 : 0;
      if (!round.tableLine.empty()) bonus += LineScore(round.tableLine) - round.score;
    }
    EXPECT_EQ(reading.shots, shots);
    EXPECT_EQ(Count(r.cues, GameCue::Escape) * 10, reading.hitPoints - 2 * shots - score) << "escapes by the score";
    EXPECT_EQ(Count(r.cues, GameCue::Caught), caught);
    EXPECT_EQ(Count(r.cues, GameCue::TimeUp), timeUp);
    EXPECT_EQ(Count(r.cues, GameCue::BonusStep), bonus);
  }
}

}  // namespace
}  // namespace vostek
