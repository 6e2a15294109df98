#pragma once
// The table of the ten best results and its file "vut.HIG": 430 little-endian
// single-precision character codes, 43 per line, lines 1 to 10.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace vostek {

// The one home of a table line's layout: 43 characters, written by
// BuildScoreLine, read by LineScore, shown by the hall.
inline constexpr int kLineLength = 43;
inline constexpr std::size_t kLineNameLength = 12;  // at most this much of a name is kept
inline constexpr std::size_t kLineNameField = 14;   // the name, filled with blanks
inline constexpr std::size_t kLineDateStart = 14;   // the day, dd-mm-yyyy
inline constexpr std::size_t kLineDateLength = 10;
inline constexpr std::size_t kLineRateStart = 24;  // two blanks, the rate in six, "%"
inline constexpr std::size_t kLineRateLength = 9;
inline constexpr std::size_t kLineScoreStart = 34;  // after a blank, the score right-aligned in nine
inline constexpr std::size_t kLineScoreField = 9;
inline constexpr std::size_t kLineScoreRead = 5;  // LineScore reads the last five characters
static_assert(kLineNameField + kLineDateLength + kLineRateLength + 1 == kLineScoreStart);
static_assert(kLineScoreStart + kLineScoreField == static_cast<std::size_t>(kLineLength));

// The file: lines 1 to 10, each character one little-endian single.
inline constexpr int kTableLines = 10;
inline constexpr std::size_t kScoreValueBytes = 4;
inline constexpr const char* kScoreFileName = "vut.HIG";
inline constexpr std::size_t kScoreFileBytes = kTableLines * kLineLength * kScoreValueBytes;  // 1720

// Lines 1 to 10 are the table, line 11 takes the line an insertion pushes out.
using HighScoreTable = std::array<std::string, 12>;

// An insertion's move of the rows: rows `place` to 10 of a table counted from
// 1 go one down, row 10 to row 11. InsertTableLine moves the lines with it, and
// the hall what it keeps beside each line.
template <typename Rows>
void ShiftTableRows(Rows& rows, int place) {
  static_assert(std::tuple_size_v<Rows> == kTableLines + 2);
  for (int k = kTableLines + 1; k > place; --k)
    rows[static_cast<std::size_t>(k)] = std::move(rows[static_cast<std::size_t>(k - 1)]);
}
using ScoreFileBytes = std::array<std::uint8_t, kScoreFileBytes>;

// The score in a line's last five characters; 0 when nothing is readable.
std::int16_t LineScore(std::string_view line);

// Lines 1 to 10 as the file's first 1720 bytes.
ScoreFileBytes EncodeScoreTable(const HighScoreTable& table);
// Lines 1 to 10 from a file's first bytes; what `given` does not hold reads as zero bytes.
void DecodeScoreTable(std::span<const std::uint8_t> given, HighScoreTable& table);

// Fills lines 1 to 10 from the file, creating it empty when it is missing.
void LoadScoreTable(const std::filesystem::path& file, HighScoreTable& table);
// Writes lines 1 to 10 from the start of the file; never shortens it.
void SaveScoreTable(const std::filesystem::path& file, const HighScoreTable& table);

// The hidden new files a save makes beside the score file (".vut.HIG-XXXXXX"),
// left behind by a save stopped before its rename (stale_copies.cpp).
// True for a name the save's new file gets: "." + `target` + "-" and six
// letters or digits.
bool IsSaveCopyName(const std::string& name, const std::string& target);

// Removes from `folder` the new files of saves of `target` that were stopped:
// only names of that exact pattern, only plain files of this user, only those
// last changed two seconds or more before this process started (a save running
// in another game meanwhile keeps its file). Does nothing where the start time
// is not known.
void RemoveStaleSaveCopies(const std::filesystem::path& folder, const std::string& target);

}  // namespace vostek
