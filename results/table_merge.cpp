// Two score tables merged line by line with the results screen's own place
// finding and insertion.
#include "results/table_merge.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/one_based.h"
#include "results/results_screen.h"

namespace vostek {

bool MergeTables(HighScoreTable& ours, const HighScoreTable& theirs) {
  // Our lines as they were, each matched by one line of theirs at most.
  const HighScoreTable before = ours;
  // Flags belong to row numbers of `before`, which stays fixed while insertions shift the rows of
  // `ours`. If `before` holds a line once and `theirs` twice, the first copy claims that row and
  // the second goes on to the insertion.
  std::array<bool, kTableLines + 1> matched{};
  bool changed = false;
  for (int row = 1; row <= kTableLines; ++row) {
    const std::string& line = Row(theirs, row);
    bool found = false;
    for (int k = 1; k <= kTableLines && !found; ++k) {
      found = !matched[static_cast<std::size_t>(k)] && Row(before, k) == line;
      if (found) matched[static_cast<std::size_t>(k)] = true;
    }
    if (found) continue;
    // The search runs on the growing `ours`, so lines already inserted count when the next place
    // is chosen.
    const int place = FindTablePlace(ours, LineScore(line));
    if (place == 0) continue;
    InsertTableLine(ours, place, line);
    changed = true;
  }
  return changed;
}

MergedScoreFile MergeScoreFiles(std::span<const std::uint8_t> ours, std::span<const std::uint8_t> theirs) {
  MergedScoreFile merged;
  // Checked first, so a short `theirs` never replaces anything, even when `ours` is short too.
  if (theirs.size() < kScoreFileBytes) return merged;
  if (ours.size() < kScoreFileBytes) {
    merged.changed = !std::equal(ours.begin(), ours.end(), theirs.begin(), theirs.end());
    if (merged.changed) merged.bytes.assign(theirs.begin(), theirs.end());
    return merged;
  }
  HighScoreTable table{};
  HighScoreTable other{};
  DecodeScoreTable(ours, table);
  DecodeScoreTable(theirs, other);
  // On false, `bytes` stays empty and the caller's own file stands.
  if (!MergeTables(table, other)) return merged;
  merged.changed = true;
  // Copying all of `ours` first keeps its bytes beyond the table; the encoded table then
  // overwrites only the front.
  merged.bytes.assign(ours.begin(), ours.end());
  const ScoreFileBytes head = EncodeScoreTable(table);
  std::copy(head.begin(), head.end(), merged.bytes.begin());
  return merged;
}

}  // namespace vostek
