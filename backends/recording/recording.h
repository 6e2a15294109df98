#pragma once
// A recorded run: everything the game received from the host, call by call, plus
// what the run started from (the score file's bytes, a digest of the data files)
// and how it ended (the exit code, a hash of the last picture presented), with the
// running hash after every frame presented and, when kept, the frames. The file
// layout is described in the README under "Recording and replaying a run".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/host/fnv1a.h"
#include "platform/host/host.h"

namespace vostek {

using RecordBytes = std::vector<std::uint8_t>;

// Version 3 keeps the game's cues; version 2 (Vostek 1.1) did not, and still replays.
inline constexpr std::uint16_t kRecordingVersion = 3;
inline constexpr std::uint16_t kOldestRecordingVersion = 2;

// A cue the game gave (Host::Cue), with the number of frames presented before it.
struct CueMark {
  std::uint32_t frame = 0;
  GameEvent event;
  friend bool operator==(const CueMark&, const CueMark&) = default;
};

struct Recording {
  std::optional<RecordBytes> scoreFile;  // vut.HIG as the run found it; none when absent
  std::uint64_t dataDigest = 0;          // DataDigest of the game folder
  std::int32_t exitCode = 0;
  std::uint64_t screenHash = 0;            // ScreenCopy::Hash of the last frame presented
  std::uint64_t scoreHash = 0;             // Fnv1a of the score file at the end; 0 when absent
  std::uint64_t consoleHash = kFnvOffset;  // Fnv1a of all the game wrote to standard output
  RecordBytes calls;                       // the call log (CallLogWriter)
  // The running hash (ChainFrameHash) after each frame presented, in order.
  std::vector<std::uint64_t> frameHashes;
  // The frames themselves (FrameLogWriter); empty when the run did not keep them.
  RecordBytes frames;
  // The game's cues in order; a replay checks them as it checks frames. A
  // recording of version 2 has none to check (`cuesKept` false).
  std::vector<CueMark> cues;
  bool cuesKept = true;
  // The run went on past this recording's end: it is cut at the first frame
  // presented after a round's name entry (RecordingHost::LastCut), and its
  // replay ends there, its exit code, score file and last screen unchecked.
  bool goesOn = false;
};

// `level`: how hard zlib packs the call log (1 to 9); a replay reads any.
RecordBytes EncodeRecording(const Recording& recording, int level = 9);

// The recording, or why it is refused: not a recording, another version, cut
// short, damaged. Checks the length, the checksum and every call of the log.
struct DecodedRecording {
  std::optional<Recording> recording;
  std::string error;
};
DecodedRecording DecodeRecording(std::span<const std::uint8_t> bytes);

// No recording is longer than this: every field at its bound, the call log at
// its longest and packed as badly as zlib can.
std::uint64_t MaxRecordingBytes();

// --- The call log: one entry per Host call whose answer the game sees. ---

// Thrown by CallLogReader when the log does not hold the call the game makes
// (another game, or a damaged log).
struct CallLogMismatch {
  std::string message;
};

class CallLogWriter {
 public:
  CallLogWriter() { bytes_.reserve(1 << 20); }
  void Now(std::int64_t micros);
  void Local(const LocalTime& time);
  void Event(bool taken, const HostEvent& event);
  void Interactive(bool interactive);
  void ConsoleKey(bool taken);
  const RecordBytes& Bytes() const { return bytes_; }

 private:
  void Varint(std::uint64_t v);
  void Signed(std::int64_t v);
  RecordBytes bytes_;
  std::int64_t lastNow_ = 0;
};

class CallLogReader {
 public:
  explicit CallLogReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::int64_t Now();
  LocalTime Local();
  bool Event(HostEvent& event);
  bool Interactive();
  bool ConsoleKey();
  bool AtEnd() const { return pos_ == bytes_.size(); }
  // Which call comes next (None at the end or an unknown one), for reading a
  // whole log call by call.
  enum class Call : std::uint8_t { None, Now, Local, Event, Interactive, ConsoleKey };
  Call Next() const;
  std::size_t Calls() const { return calls_; }
  std::size_t Position() const { return pos_; }  // bytes read
  // Reads whatever call comes next; false at the end. For checking a whole log.
  bool Skip();

 private:
  std::uint8_t Op(std::uint8_t expected);
  std::uint8_t Byte();
  std::uint64_t Varint();
  std::int64_t Signed();
  [[noreturn]] void Fail(const char* what) const;
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::size_t calls_ = 0;
  std::int64_t lastNow_ = 0;
};

}  // namespace vostek
