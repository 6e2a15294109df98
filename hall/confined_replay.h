#pragma once
// A submitted run replayed where it can do no harm, and what the replay
// answers: the limits every replay child runs under, the answer's rounds, and
// the answer as bytes as it passes from the child to its worker and from the
// worker to the hall. Where the child runs is hall/replay_jail.h; the workers
// that run them, hall/replay_workers.h.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/frame.h"

namespace vostek::hall {

// The data files by name, read once when a worker starts.
using DataFiles = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
// Reads every data file of the game from `folder`; empty `error` when all were there.
DataFiles ReadDataFiles(const std::filesystem::path& folder, std::string& error);

// The hall's limits for each replay, in force unless its settings say otherwise.
struct ReplayLimits {
  int cpuSeconds = 5;                        // processor time of the child
  std::uint64_t memoryBytes = 512ull << 20;  // its address space
  int wallSeconds = 10;                      // then it is killed
  // Namespaces of its own; false (for tests) takes the way a worker running as
  // root takes where namespaces are refused: a folder on disk, the user nobody.
  bool userNamespace = true;
};

struct ConfinedRound {
  int score = 0;  // as its play ended, before the bonus
  int hits = 0, shots = 0;
  bool caught = false;       // ended by a ground target at the gun
  int remainingSeconds = 0;  // -1 when its time ran out
  int ticks = 0;             // how long its play lasted, in ticks of the game's clock
  int bonus = 0;             // what its results added
  std::string tableLine;     // 43 bytes, empty when the round earned no place in the run's table
  // What was played in the round (program/play_identity.h): 64 lowercase
  // hexadecimal digits, the same for the same play whatever the recording's bytes.
  std::string play;
};

// A round's last frame as the game drew it: the round's 320x200 palette
// indices, row by row, and its palette.
inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;
struct RoundPicture {
  std::vector<std::uint8_t> pixels;  // kPictureWidth * kPictureHeight, or empty for none
  std::array<Rgb6, 256> palette{};
};

struct ConfinedReplay {
  enum class Kind {
    Replayed,  // exact; `rounds` holds every round
    Refused,   // not exact or not a recording; `message` says why
    Failed,    // the hall could not replay it (no confinement, a worker lost); `message` says why
  } kind = Kind::Failed;
  std::string message;
  std::vector<ConfinedRound> rounds;
  RoundPicture picture;  // the round asked for, when it was played
};

class ReplayJail;

// Replays `recording` in a confined child of this worker's jail, waiting for
// its answer as long as the jail's limits allow; `pictureOfRound` (from 1, 0
// for none) asks for that round's last frame too.
ConfinedReplay ReplayInJail(ReplayJail& jail, std::span<const std::uint8_t> recording, const ReplayLimits& limits,
                            int pictureOfRound = 0);

// The same from a process with no jail of its own: a worker is forked for this
// one replay, with its jail under `scratchRoot` (removed afterwards).
ConfinedReplay ReplayConfined(std::span<const std::uint8_t> recording, const DataFiles& data,
                              const std::filesystem::path& scratchRoot, const ReplayLimits& limits,
                              int pictureOfRound = 0);

// The answer as bytes, and back. An answer that is not exactly one that
// EncodeAnswer makes (cut, longer, a round's line or identity of another
// length, a count out of the game's range, a picture of another size or a
// colour out of range, more rounds than any recording holds) comes back Failed, and
// `whole`, when given, false.
std::string EncodeAnswer(const ConfinedReplay& replay);
ConfinedReplay DecodeAnswer(const std::string& bytes, bool* whole = nullptr);
// Writes all of `bytes`, retrying when interrupted; stops at an error.
void WriteAll(int fd, const std::string& bytes);

}  // namespace vostek::hall
