#pragma once
// The fuzz targets of the data file readers, the score file and the recording
// reader: any bytes end in values or a FatalError (or refusal) of the reader's own kinds, never in a crash, an overrun
// or undefined behaviour. Used by the libFuzzer programs and by a short deterministic run in the test suite.

#include <cstdint>
#include <span>
#include <vector>

namespace vostek::fuzz {

using Bytes = std::vector<std::uint8_t>;

// What one input came to, for the deterministic run's tally.
struct Outcome {
  int values = 0;  // values read, or records loaded and drawn
  int error = 0;   // the FatalError that ended it, 0 for none
};

// PaletteReader over the bytes, up to 300 values, each set as a palette entry;
// only errors 6 and 62 (reading) and 5 (a value the palette cannot take) may end it.
Outcome PaletteTarget(std::span<const std::uint8_t> data);
// The bytes as an ImageFile loaded into a SpriteStore and into a PictureBuffer,
// then sprites drawn from what was loaded; only errors 54 (loading) and 5
// (drawing) may come of it.
Outcome ImageTarget(std::span<const std::uint8_t> data);

// The bytes as a score file: loaded, one line changed, saved, loaded again. The
// table is ten lines of 43 characters; the saved file holds the table in its
// first 1720 bytes, is never shorter than before and keeps every byte after
// 1720; the reload gives the same lines. No error may come of it.
Outcome ScoreFileTarget(std::span<const std::uint8_t> data);

// The bytes as a recording file (DecodeRecording), and as a bare call log that a
// ReplayHost answers a game's calls from: only refusals and CallLogMismatch may
// end them.
Outcome RecordingTarget(std::span<const std::uint8_t> data);

std::vector<Bytes> PaletteSeeds();
std::vector<Bytes> ScoreFileSeeds();
std::vector<Bytes> ImageSeeds();
std::vector<Bytes> RecordingSeeds();

}  // namespace vostek::fuzz
