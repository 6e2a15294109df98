// The scripted player: aims and fires at the targets it sees on the screen.
#include "tests/support/scripted_player.h"

#include <cstdlib>
#include <utility>

#include "tests/support/round_rules.h"
#include "tests/support/ticks.h"

namespace vostek {

namespace {

using rules::kEscapeLeft;
using rules::kEscapeRight;
using rules::kGroundHitPoints;
using rules::kSecondRowMiddle;
using rules::kTimeUp;
using rules::kTopRowMiddle;
using rules::ShotTarget;
using test::kTickMicros;

// The game is waiting for Enter when no new frame has started for this long.
constexpr std::int64_t kStallMicros = 3 * kTickMicros;

bool IsGround(std::int16_t kind) { return kind == 3 || kind == 4; }

// Frames until the target does harm: reaches the gun (ground, counted from the
// worst gun position), passes the middle of its row, or escapes.
int FramesLeft(const TargetSlot& s) {
  switch (s.kind) {
    case 1:
      return s.x <= kTopRowMiddle ? (kTopRowMiddle - s.x) / 3 : (kEscapeRight - 1 - s.x) / 3;
    case 2:
      return s.x >= kSecondRowMiddle ? (s.x - kSecondRowMiddle) / 3 : (s.x - kEscapeLeft - 1) / 3;
    case 3:
      return (rules::kKind3Limit[1] - s.x) / 3;
    case 4:
      return (s.x - rules::kKind4Limit[7]) / 3;
    default:
      return 0;
  }
}

int Points(int position, std::int16_t kind) {
  if (position == 1 || position == 7) return kGroundHitPoints;
  const rules::ShotWindow& w = rules::kShotWindows[static_cast<std::size_t>(position)];
  return kind == 1 ? w.pointsKind1 : w.pointsKind2;
}

}  // namespace

ScriptedPlayer::ScriptedPlayer(ScriptedHost& host, const RoundState& state, ScriptedPlayerOptions options)
    : host_(host), state_(state), options_(std::move(options)) {
  host_.SetAgent([this](std::int64_t now) { Act(now); });
}

ScriptedPlayer::~ScriptedPlayer() { host_.SetAgent(nullptr); }

bool ScriptedPlayer::Ended() const { return state_.caught == 1 || state_.remainingSeconds == kTimeUp; }

int ScriptedPlayer::EntersNeededForCatches() const {
  const auto p = static_cast<std::size_t>(state_.gunPosition);
  int needed = 0;
  for (std::size_t i = 1; i <= 10; ++i) {
    const TargetSlot& s = state_.slots[i];
    if (s.hitState != 0) continue;
    if ((s.kind == 3 && s.x > rules::kKind3Limit[p]) || (s.kind == 4 && s.x < rules::kKind4Limit[p])) ++needed;
  }
  return needed;
}

int ScriptedPlayer::ChooseAim(int& chosenSlot) const {
  int best = 0;
  int bestFrames = 0, bestPoints = 0, bestTurn = 0;
  for (int p = 1; p <= 7; ++p) {
    const int slot = ShotTarget(state_, p);
    if (slot == 0) continue;
    const TargetSlot& s = state_.slots[static_cast<std::size_t>(slot)];
    if (IsGround(s.kind) ? !options_.shootGround : !options_.shootUpper) continue;
    if (IsGround(s.kind) && options_.groundSeenFramesLeft > 0 && FramesLeft(s) > options_.groundSeenFramesLeft &&
        !(options_.groundCued && options_.groundCued(s.kind)))
      continue;
    // Ground targets end the round: always first.
    const int frames = FramesLeft(s) - (IsGround(s.kind) ? 100000 : 0);
    const int points = Points(p, s.kind);
    const int turn = std::abs(p - state_.gunPosition);
    const bool better = best == 0 || frames < bestFrames || (frames == bestFrames && points > bestPoints) ||
                        (frames == bestFrames && points == bestPoints && turn < bestTurn);
    if (better) {
      best = p;
      chosenSlot = slot;
      bestFrames = frames;
      bestPoints = points;
      bestTurn = turn;
    }
  }
  return best;
}

void ScriptedPlayer::Press(std::int64_t& at, HostKey key, char32_t character) {
  host_.Press(at, key, character, 1);
  at += 2;
  busyUntil_ = at;
}

void ScriptedPlayer::FinishRound(std::int64_t now) {
  if (over_) return;
  over_ = true;
  ++roundsOver_;
  if (onRoundOver_) onRoundOver_(now);
}

void ScriptedPlayer::Act(std::int64_t now) {
  if (now < busyUntil_) return;

  if (!haveFrame_ || state_.frameStartTick != lastFrame_) {
    haveFrame_ = true;
    lastFrame_ = state_.frameStartTick;
    frameSeenAt_ = now;
    ++framesSeen_;
    frameActed_ = false;
  }

  const bool ended = Ended();
  if (!ended && lastEnded_) {
    // The round state has been reset and counts again: a new round.
    if (roundsBegun_ > 0) FinishRound(now);
    ++roundsBegun_;
    over_ = false;
    catchEnters_ = 0;
    endEnterPressed_ = false;
    framesSeen_ = 1;
  }
  lastEnded_ = ended;
  if (over_) return;

  std::int64_t at = now;
  const bool stalled = now - frameSeenAt_ >= kStallMicros;
  if (state_.remainingSeconds == kTimeUp && state_.caught == 0) {
    // The time is up: the game waits for Enter.
    if (endEnterPressed_) {
      FinishRound(now);
    } else if (options_.pressEnterAtEnd) {
      endEnterPressed_ = true;
      Press(at, HostKey::Enter);
      ++entersPressed_;
    }
    return;
  }
  if (state_.caught == 1 || stalled) {
    // A ground target is at the gun and the game stands still until Enter, once
    // for each target that reached it in the frame.
    const int needed = EntersNeededForCatches();
    if (catchEnters_ < needed && stalled && options_.pressEnterAtEnd) {
      ++catchEnters_;
      Press(at, HostKey::Enter);
      ++entersPressed_;
      // The game sets `caught` only once it has the Enter: if the next thing seen
      // is a fresh round, this one has ended.
      lastEnded_ = true;
    } else if (state_.caught == 1 && catchEnters_ >= needed) {
      FinishRound(now);
    }
    return;
  }

  if (frameActed_ || framesSeen_ <= options_.firstFrameToAct) return;
  if (options_.actEveryFrames > 1 && framesSeen_ % options_.actEveryFrames != 0) return;
  frameActed_ = true;

  int slot = 0;
  int aim = ChooseAim(slot);
  if (aim == 0) return;
  if (options_.missEvery > 0 && (shotsFired_ + 1) % options_.missEvery == 0) {
    // Deliberately at nothing: the nearest aim that hits no target, if any.
    int miss = 0;
    for (int p = 1; p <= 7; ++p) {
      if (ShotTarget(state_, p) == 0 &&
          (miss == 0 || std::abs(p - state_.gunPosition) < std::abs(miss - state_.gunPosition)))
        miss = p;
    }
    if (miss != 0) aim = miss;
  }
  int turns = 0;
  for (int p = state_.gunPosition; p != aim; p += (aim > p ? 1 : -1)) {
    if (turns++ == options_.turnsPerAction) return;  // still on the way: no shot yet
    Press(at, aim > p ? HostKey::Right : HostKey::Left);
    ++turnsPressed_;
  }
  Press(at, HostKey::Character, U' ');
  ++shotsFired_;
}

}  // namespace vostek
