// A short, deterministic run of the fuzz targets in the test suite: seed inputs
// mutated by a fixed random sequence, a few thousand each. The libFuzzer programs
// of the fuzz build search much further; this keeps the targets honest in every
// build, sanitizers included.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "tests/fuzz/fuzz_targets.h"

namespace vostek::fuzz {
namespace {

class Mutator {
 public:
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_);
  }
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : Next() % n; }

  // One to eight edits: flipped bits, bytes the readers care about, inserts,
  // deletions, copied runs, and header fields set to edge values.
  void Mutate(Bytes& b) {
    static constexpr std::uint8_t kInteresting[] = {' ', ',', '\r', '\n', 0,   26,  '&',  'H',  'O',  'E',
                                                    'D', '.', '-',  '+',  '9', '0', 0xFD, 0xFF, 0x80, 0x7F};
    const std::size_t edits = 1 + Below(8);
    for (std::size_t e = 0; e < edits; ++e) {
      switch (Below(6)) {
        case 0:
          if (!b.empty()) b[Below(b.size())] ^= static_cast<std::uint8_t>(1u << Below(8));
          break;
        case 1:
          if (!b.empty()) b[Below(b.size())] = kInteresting[Below(std::size(kInteresting))];
          break;
        case 2:
          b.insert(b.begin() + static_cast<std::ptrdiff_t>(Below(b.size() + 1)),
                   kInteresting[Below(std::size(kInteresting))]);
          break;
        case 3:
          if (!b.empty()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(Below(b.size())));
          break;
        case 4:
          if (b.size() > 1 && b.size() < 100000) {
            const std::size_t from = Below(b.size()), length = 1 + Below(std::min<std::size_t>(64, b.size() - from));
            const Bytes run(b.begin() + static_cast<std::ptrdiff_t>(from),
                            b.begin() + static_cast<std::ptrdiff_t>(from + length));
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(Below(b.size() + 1)), run.begin(), run.end());
          }
          break;
        default:
          if (b.size() >= 7) b[5 + Below(2)] = static_cast<std::uint8_t>(Next());
          break;
      }
    }
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

struct Tally {
  int inputs = 0, withValues = 0, withErrors = 0;
};

Tally RunMutations(const std::vector<Bytes>& seeds, const std::function<Outcome(std::span<const std::uint8_t>)>& target,
                   int iterations) {
  Mutator mutator;
  Tally tally;
  for (const Bytes& seed : seeds) target(seed);
  for (int i = 0; i < iterations; ++i) {
    Bytes input = seeds[mutator.Below(seeds.size())];
    mutator.Mutate(input);
    const Outcome outcome = target(input);
    ++tally.inputs;
    tally.withValues += outcome.values > 0;
    tally.withErrors += outcome.error != 0;
  }
  return tally;
}

// Both kinds of ending must be reached, or the mutations are not exploring.
TEST(FuzzSmoke, PaletteReaderEndsInValuesOrItsErrors) {
  const Tally t = RunMutations(PaletteSeeds(), PaletteTarget, 20000);
  EXPECT_GT(t.withValues, 0);
  EXPECT_GT(t.withErrors, 0);
}

TEST(FuzzSmoke, ScoreFileSavesAndReloadsWhateverItHeld) {
  const Tally t = RunMutations(ScoreFileSeeds(), ScoreFileTarget, 1500);
  EXPECT_EQ(t.withValues, t.inputs);
  EXPECT_EQ(t.withErrors, 0);
}

TEST(FuzzSmoke, ImageLoaderAndDrawingEndInRecordsOrTheirErrors) {
  const Tally t = RunMutations(ImageSeeds(), ImageTarget, 3000);
  EXPECT_GT(t.withValues, 0);
  EXPECT_GT(t.withErrors, 0);
}

TEST(FuzzSmoke, RecordingReaderEndsInAnswersOrItsRefusals) {
  const Tally t = RunMutations(RecordingSeeds(), RecordingTarget, 20000);
  EXPECT_GT(t.withValues, 0);
  EXPECT_GT(t.withErrors, 0);
}

}  // namespace
}  // namespace vostek::fuzz
