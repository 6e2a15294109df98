// The page's way to the game's own merge of two score files, in the program's
// WebAssembly (its export vostek_merge_score_files): the bytes go into the
// program's memory and the merged file comes back.

// `program`: the program's module (or one built for the tests with the same
// export). Gives `ours` itself when nothing of `theirs` goes in.
export function mergeScoreFiles(program, ours, theirs) {
  const capacity = Math.max(ours.length, theirs.length, 1);
  const at = program._malloc(ours.length + theirs.length + capacity);
  try {
    const oursAt = at, theirsAt = at + ours.length, outAt = theirsAt + theirs.length;
    program.HEAPU8.set(ours, oursAt);
    program.HEAPU8.set(theirs, theirsAt);
    const size = program._vostek_merge_score_files(oursAt, ours.length, theirsAt, theirs.length, outAt);
    return size < 0 ? ours : program.HEAPU8.slice(outAt, outAt + size);
  } finally {
    program._free(at);
  }
}
