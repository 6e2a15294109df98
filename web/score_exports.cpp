// The game's score table functions that the web page calls in the program's
// WebAssembly: the merge of two score files, so that the page's script knows
// nothing of a table line or of the file's layout.

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "results/table_merge.h"

// `ours` with the lines of `theirs` merged in by the game's rule (see
// MergeScoreFiles). `out` holds at least the larger of the two sizes. Returns
// the merged file's size, written to `out`, or -1 when `ours` stands as it is.
extern "C" EMSCRIPTEN_KEEPALIVE int vostek_merge_score_files(const std::uint8_t* ours, int oursSize,
                                                             const std::uint8_t* theirs, int theirsSize,
                                                             std::uint8_t* out) {
  const vostek::MergedScoreFile merged =
      vostek::MergeScoreFiles(std::span(ours, static_cast<std::size_t>(std::max(oursSize, 0))),
                              std::span(theirs, static_cast<std::size_t>(std::max(theirsSize, 0))));
  if (!merged.changed) return -1;
  std::copy(merged.bytes.begin(), merged.bytes.end(), out);
  return static_cast<int>(merged.bytes.size());
}
