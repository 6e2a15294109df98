#pragma once
// Two score tables made one by the game's own rule for a new line: what a web
// page stores when another page of the same browser stored its table meanwhile.

#include <cstdint>
#include <span>
#include <vector>

#include "results/score_table.h"

namespace vostek {

// Puts into `ours` each line of `theirs` (best first) that `ours` lacks, where
// the game puts a new line: above the first lower score, an equal score below,
// nowhere when none is lower. A line that `ours` holds n times matches n lines of
// `theirs`. A line that ours pushed out scores no higher than any of ours, so it
// stays out. True when `ours` changed.
bool MergeTables(HighScoreTable& ours, const HighScoreTable& theirs);

// The score file that results from `ours` and the file `theirs` stored beside
// it: `ours` as it is when it is whole and nothing of `theirs` goes in (an
// empty vector then), `theirs` when `ours` is shorter than a whole table, and
// otherwise `ours` with its ten lines merged and the bytes after them kept.
// The flag says whether the result is other than `ours`.
struct MergedScoreFile {
  bool changed = false;
  std::vector<std::uint8_t> bytes;  // the whole file when changed
};
MergedScoreFile MergeScoreFiles(std::span<const std::uint8_t> ours, std::span<const std::uint8_t> theirs);

}  // namespace vostek
