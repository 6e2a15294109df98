// A recorded run in memory and in its file: writing, reading and checking the parts.
#include "backends/recording/recording.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "backends/recording/call_log_ops.h"
#include "backends/recording/call_pace.h"

namespace vostek {

namespace {

constexpr std::uint8_t kMagic[4] = {'V', 'R', 'E', 'C'};
constexpr std::size_t kHeaderSize = 12;   // magic, version, flags, body length
constexpr std::size_t kChecksumSize = 8;  // FNV-1a of everything before it
// Bounds that no real run comes near: the stored runs log about 2.5 KiB a second,
// so this is more than half a day of play; a score file of any size.
constexpr std::uint32_t kMaxCallLog = 1u << 27;
constexpr std::uint32_t kMaxScoreFile = 1u << 20;
constexpr std::uint32_t kMaxFrames = 1u << 24;
constexpr std::uint32_t kMaxFrameLog = 1u << 30;
constexpr std::uint32_t kMaxCues = 1u << 24;
constexpr std::uint16_t kFramesKept = 1;  // the header's flag: a frame log follows the call log
constexpr std::uint16_t kGoesOn = 2;      // the header's flag: the run goes on past the recording's end
// The body's fixed fields: score flag and size, digest, exit code, three hashes,
// the call log's two sizes, the number of frame hashes and the frame log's size.
constexpr std::size_t kFixedFields = 1 + 4 + 8 + 4 + 8 + 8 + 8 + 4 + 4 + 4 + 4;

using namespace call_log;  // the operation bytes

void Put16(RecordBytes& out, std::uint16_t v) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put32(RecordBytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put64(RecordBytes& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutVarint(RecordBytes& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(v));
}

// Reads little-endian fields of the body; any read past the end sets `short_`.
class Fields {
 public:
  explicit Fields(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Get(int size) {
    if (bytes_.size() - pos_ < static_cast<std::size_t>(size)) {
      short_ = true;
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= std::uint64_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += static_cast<std::size_t>(size);
    return v;
  }
  std::span<const std::uint8_t> Take(std::size_t n) {
    if (bytes_.size() - pos_ < n) {
      short_ = true;
      return {};
    }
    const auto part = bytes_.subspan(pos_, n);
    pos_ += n;
    return part;
  }
  // A varint of at most 64 bits; a longer one reads as short.
  std::uint64_t Varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint64_t b = Get(1);
      if (short_) return 0;
      v |= (b & 0x7Fu) << shift;
      if ((b & 0x80) == 0) return v;
    }
    short_ = true;
    return 0;
  }
  bool Short() const { return short_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool short_ = false;
};

std::uint64_t Read64(std::span<const std::uint8_t> b) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= std::uint64_t{b[static_cast<std::size_t>(i)]} << (8 * i);
  return v;
}

DecodedRecording Refuse(std::string why) { return {std::nullopt, std::move(why)}; }

// Inflates `packed` into `into` (or, when it is empty, into a small buffer used
// again and again, only to count); stops past `size` bytes, or as soon as
// `pace` finds the bytes so far too fast. Gives the number of bytes the stream
// unpacks to, or more than `size` when it is longer, or none when it is
// damaged or ends early.
std::optional<std::size_t> Inflate(std::span<const std::uint8_t> packed, std::size_t size, std::span<std::uint8_t> into,
                                   CallPace* pace = nullptr) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  std::uint8_t scratch[1 << 14];
  std::size_t produced = 0;
  int rc = Z_OK;
  while (produced <= size) {
    const bool counting = into.empty();
    const std::size_t room = counting ? sizeof scratch : into.size() - produced;
    std::uint8_t* const to = counting ? scratch : into.data() + produced;
    z.next_out = to;
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(room, size + 1 - produced));
    if (z.avail_out == 0) break;  // `into` is full
    const uInt offered = z.avail_out;
    rc = inflate(&z, Z_NO_FLUSH);
    produced += offered - z.avail_out;
    if (pace != nullptr) {
      pace->Take(std::span<const std::uint8_t>(to, offered - z.avail_out));
      if (pace->TooFast()) break;
    }
    if (rc != Z_OK) break;
    if (z.avail_out != 0 && z.avail_in == 0) break;  // the packed bytes end before the log does
  }
  inflateEnd(&z);
  if (produced > size) return produced;
  if (rc != Z_STREAM_END) return std::nullopt;
  return produced;
}

enum class Unpacked : std::uint8_t { kWhole, kDamaged, kTooFast };

// Unpacks the call log into exactly `size` bytes. It is first unpacked only to
// be counted and paced, so a small file that declares a long log, one that
// unpacks to more than it declares, or one that asks for answers faster than
// a game does, is refused without holding the memory it declares.
Unpacked Unpack(std::span<const std::uint8_t> packed, std::size_t size, RecordBytes& out, CallPace& pace) {
  const std::optional<std::size_t> counted = Inflate(packed, size, {}, &pace);
  if (pace.TooFast()) return Unpacked::kTooFast;
  if (counted != size) return Unpacked::kDamaged;
  out.assign(size, 0);
  return Inflate(packed, size, out) == size ? Unpacked::kWhole : Unpacked::kDamaged;
}

std::string TooFastText(const CallPace& pace) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(pace.SpanMicros()) / 1e6);
  return "the recording asks for answers faster than a game does: " + std::to_string(pace.Calls()) + " calls within " +
         seconds + " s of recorded time, where a game makes at most " + std::to_string(kMostCallsPerSecond) +
         " a second";
}

}  // namespace

RecordBytes EncodeRecording(const Recording& r, int level) {
  RecordBytes body;
  body.push_back(r.scoreFile ? 1 : 0);
  const std::size_t scoreSize = r.scoreFile ? r.scoreFile->size() : 0;
  Put32(body, static_cast<std::uint32_t>(scoreSize));
  if (r.scoreFile) body.insert(body.end(), r.scoreFile->begin(), r.scoreFile->end());
  Put64(body, r.dataDigest);
  Put32(body, static_cast<std::uint32_t>(r.exitCode));
  Put64(body, r.screenHash);
  Put64(body, r.scoreHash);
  Put64(body, r.consoleHash);

  uLongf packedSize = compressBound(static_cast<uLong>(r.calls.size()));
  RecordBytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, r.calls.data(), static_cast<uLong>(r.calls.size()), level) != Z_OK) {
    packedSize = 0;  // cannot happen with a buffer of compressBound's size
  }
  packed.resize(packedSize);
  Put32(body, static_cast<std::uint32_t>(r.calls.size()));
  Put32(body, static_cast<std::uint32_t>(packed.size()));
  body.insert(body.end(), packed.begin(), packed.end());
  Put32(body, static_cast<std::uint32_t>(r.frameHashes.size()));
  for (const std::uint64_t h : r.frameHashes) Put64(body, h);
  // Each cue: the frames presented since the one before, its kind and its
  // target's kind. A recording made without cues stays of the version before.
  if (r.cuesKept) {
    Put32(body, static_cast<std::uint32_t>(r.cues.size()));
    std::uint32_t frame = 0;
    for (const CueMark& c : r.cues) {
      PutVarint(body, c.frame - frame);
      frame = c.frame;
      body.push_back(static_cast<std::uint8_t>(c.event.cue));
      body.push_back(c.event.kind);
    }
  }
  if (!r.frames.empty()) {
    Put32(body, static_cast<std::uint32_t>(r.frames.size()));
    body.insert(body.end(), r.frames.begin(), r.frames.end());
  }

  RecordBytes out(std::begin(kMagic), std::end(kMagic));
  Put16(out, r.cuesKept ? kRecordingVersion : kOldestRecordingVersion);
  Put16(out, static_cast<std::uint16_t>((r.frames.empty() ? 0 : kFramesKept) | (r.goesOn ? kGoesOn : 0)));
  Put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  Put64(out, Fnv1a(out));
  return out;
}

std::uint64_t MaxRecordingBytes() {
  return kHeaderSize + kFixedFields + 4 + kMaxScoreFile + compressBound(kMaxCallLog) + std::uint64_t{8} * kMaxFrames +
         std::uint64_t{7} * kMaxCues + kMaxFrameLog + kChecksumSize;
}

DecodedRecording DecodeRecording(std::span<const std::uint8_t> bytes) {
  const std::size_t magicSeen = std::min(bytes.size(), sizeof kMagic);
  if (bytes.empty() || std::memcmp(bytes.data(), kMagic, magicSeen) != 0) {
    return Refuse("not a Vostek recording");
  }
  if (bytes.size() < kHeaderSize)
    return Refuse("the recording is cut short (" + std::to_string(bytes.size()) + " bytes)");
  const unsigned version = bytes[4] | (bytes[5] << 8);
  if (version < kOldestRecordingVersion || version > kRecordingVersion) {
    return Refuse("the recording is of format version " + std::to_string(version) + "; this game plays versions " +
                  std::to_string(kOldestRecordingVersion) + " to " + std::to_string(kRecordingVersion));
  }
  const std::uint64_t bodySize = Fields(bytes.subspan(8, 4)).Get(4);
  const std::uint64_t whole = kHeaderSize + bodySize + kChecksumSize;
  if (bytes.size() < whole) {
    return Refuse("the recording is cut short (" + std::to_string(bytes.size()) + " of " + std::to_string(whole) +
                  " bytes)");
  }
  if (bytes.size() > whole) return Refuse("the recording is damaged (bytes after its end)");
  const std::size_t sumAt = kHeaderSize + static_cast<std::size_t>(bodySize);
  if (Fnv1a(bytes.first(sumAt)) != Read64(bytes.subspan(sumAt, kChecksumSize))) {
    return Refuse("the recording is damaged (its checksum does not match)");
  }
  const unsigned flags = bytes[6] | (bytes[7] << 8);
  // A cut run keeps its cues: version 2 knew no cut.
  const unsigned known = version >= 3 ? unsigned{kFramesKept} | kGoesOn : unsigned{kFramesKept};
  if ((flags & ~known) != 0) return Refuse("the recording is damaged (unknown flags)");

  Fields f(bytes.subspan(kHeaderSize, static_cast<std::size_t>(bodySize)));
  Recording r;
  r.goesOn = (flags & kGoesOn) != 0;
  const auto hasScore = f.Get(1);
  const auto scoreSize = f.Get(4);
  if (hasScore > 1 || scoreSize > kMaxScoreFile || (hasScore == 0 && scoreSize != 0)) {
    return Refuse("the recording is damaged (its score file)");
  }
  const auto score = f.Take(static_cast<std::size_t>(scoreSize));
  if (hasScore == 1) r.scoreFile = RecordBytes(score.begin(), score.end());
  r.dataDigest = f.Get(8);
  r.exitCode = static_cast<std::int32_t>(static_cast<std::uint32_t>(f.Get(4)));
  r.screenHash = f.Get(8);
  r.scoreHash = f.Get(8);
  r.consoleHash = f.Get(8);
  const auto callsSize = f.Get(4);
  const auto packedSize = f.Get(4);
  const auto packed = f.Take(static_cast<std::size_t>(packedSize));
  const auto frameCount = f.Get(4);
  if (frameCount > kMaxFrames || frameCount * 8 > bodySize)
    return Refuse("the recording is damaged (its frame hashes)");
  for (std::uint64_t i = 0; i < frameCount && !f.Short(); ++i) r.frameHashes.push_back(f.Get(8));
  r.cuesKept = version >= 3;
  if (r.cuesKept) {
    const auto cueCount = f.Get(4);
    if (cueCount > kMaxCues || cueCount * 3 > bodySize) return Refuse("the recording is damaged (its cues)");
    std::uint64_t frame = 0;
    for (std::uint64_t i = 0; i < cueCount && !f.Short(); ++i) {
      frame += f.Varint();
      const auto cue = f.Get(1);
      const auto kind = f.Get(1);
      if (frame > frameCount || cue < 1 || cue > kGameCueCount || kind > 4)
        return Refuse("the recording is damaged (its cues)");
      r.cues.push_back(
          {static_cast<std::uint32_t>(frame), {static_cast<GameCue>(cue), static_cast<std::uint8_t>(kind)}});
    }
  }
  if ((flags & kFramesKept) != 0) {
    const auto framesSize = f.Get(4);
    if (framesSize == 0 || framesSize > kMaxFrameLog) return Refuse("the recording is damaged (its frames)");
    const auto frames = f.Take(static_cast<std::size_t>(framesSize));
    r.frames.assign(frames.begin(), frames.end());
  }
  if (f.Short() || !f.AtEnd()) return Refuse("the recording is damaged (its fields)");
  if (callsSize == 0) return Refuse("the recording is damaged (its call log is empty)");
  if (callsSize > kMaxCallLog) return Refuse("the recording is damaged (its call log is too long)");

  CallPace pace;
  switch (Unpack(packed, static_cast<std::size_t>(callsSize), r.calls, pace)) {
    case Unpacked::kWhole:
      break;
    case Unpacked::kTooFast:
      return Refuse(TooFastText(pace));
    case Unpacked::kDamaged:
      return Refuse("the recording is damaged (its call log does not unpack)");
  }
  try {
    CallLogReader reader(r.calls);
    while (reader.Skip()) {
    }
  } catch (const CallLogMismatch& e) {
    return Refuse("the recording is damaged (" + e.message + ")");
  }
  return {std::move(r), {}};
}

// --- CallLogWriter ---

void CallLogWriter::Varint(std::uint64_t v) {
  // Seven bits a byte, lowest first, with the high bit meaning that more follow: 300 is written as
  // AC 02. A full 64-bit value takes ten bytes.
  while (v >= 0x80) {
    bytes_.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  bytes_.push_back(static_cast<std::uint8_t>(v));
}

void CallLogWriter::Signed(std::int64_t v) {
  // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3. The shift is done unsigned, so it cannot overflow.
  Varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

// The first reading is stored whole, as `lastNow_` starts at 0. A later step of 5000 microseconds
// becomes 10000 after Signed and takes two bytes. The subtraction is unsigned and may wrap; the
// reader's addition undoes it exactly.
void CallLogWriter::Now(std::int64_t micros) {
  bytes_.push_back(kNow);
  // The clock only moves on, mostly by little: a small difference, a byte or two.
  Signed(static_cast<std::int64_t>(static_cast<std::uint64_t>(micros) - static_cast<std::uint64_t>(lastNow_)));
  lastNow_ = micros;
}

void CallLogWriter::Local(const LocalTime& t) {
  bytes_.push_back(kLocal);
  Signed(t.date.year);
  Signed(t.date.month);
  Signed(t.date.day);
  Signed(t.microsSinceMidnight);
  Signed(t.atMicros);
}

// When nothing was taken, `e` is not looked at, so whatever the caller left in it cannot reach the
// log.
void CallLogWriter::Event(bool taken, const HostEvent& e) {
  if (!taken) {
    bytes_.push_back(kNoEvent);
    return;
  }
  bytes_.push_back(kEvent);
  bytes_.push_back(static_cast<std::uint8_t>(e.type));
  bytes_.push_back(static_cast<std::uint8_t>(e.key));
  Signed(e.physical);
  bytes_.push_back(e.repeat ? 1 : 0);
  Varint(e.character);
}

void CallLogWriter::Interactive(bool interactive) { bytes_.push_back(interactive ? kInteractive : kNotInteractive); }
void CallLogWriter::ConsoleKey(bool taken) { bytes_.push_back(taken ? kConsoleKey : kNoConsoleKey); }

// --- CallLogReader ---

void CallLogReader::Fail(const char* what) const {
  // `calls_` counts finished calls, so one more is the number of the call being read, with the
  // first as 1.
  throw CallLogMismatch{std::string(what) + " at call " + std::to_string(calls_ + 1)};
}

std::uint8_t CallLogReader::Byte() {
  if (pos_ >= bytes_.size()) Fail("the call log ends");
  return bytes_[pos_++];
}

std::uint64_t CallLogReader::Varint() {
  std::uint64_t v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    const std::uint8_t b = Byte();
    // Nine bytes have filled 63 bits, so the tenth may hold only 0 or 1; a larger value, or a mark
    // that more follow, would not fit.
    if (shift == 63 && b > 1) break;
    v |= std::uint64_t{b & 0x7Fu} << shift;
    if ((b & 0x80) == 0) return v;
  }
  Fail("a number too long");
}

std::int64_t CallLogReader::Signed() {
  const std::uint64_t z = Varint();
  // Undoes the writer's folding: the second part is 0 for an even number and all ones for an odd
  // one, so 5 gives 2 with every bit flipped, which is -3.
  return static_cast<std::int64_t>((z >> 1) ^ (~(z & 1) + 1));
}

std::uint8_t CallLogReader::Op(std::uint8_t expected) {
  if (pos_ >= bytes_.size()) Fail("the recording ends before the game does; it holds no answer for a call");
  // Looks at the tag without moving, and steps past it only on a match. For a yes-or-no call
  // `expected` is the "no" tag; the matching "yes" tag is accepted too, and the returned tag tells
  // the caller which it was.
  const std::uint8_t op = bytes_[pos_];
  const bool matches = op == expected || (expected == kNoEvent && op == kEvent) ||
                       (expected == kNotInteractive && op == kInteractive) ||
                       (expected == kNoConsoleKey && op == kConsoleKey);
  if (!matches) Fail("the game asks for something other than the recording holds");
  ++pos_;
  return op;
}

std::int64_t CallLogReader::Now() {
  Op(kNow);
  // Added as unsigned so that a damaged difference wraps instead of overflowing a signed number;
  // the range test then judges the result.
  lastNow_ = static_cast<std::int64_t>(static_cast<std::uint64_t>(lastNow_) + static_cast<std::uint64_t>(Signed()));
  // No host's clock comes near this (over a century in microseconds), and the
  // game's sums of times never overflow below it.
  constexpr std::int64_t kLatestMicros = std::int64_t{1} << 52;
  if (lastNow_ < 0 || lastNow_ > kLatestMicros) Fail("a time out of range");
  ++calls_;
  return lastNow_;
}

LocalTime CallLogReader::Local() {
  Op(kLocal);
  LocalTime t;
  // The declarators are evaluated left to right, so this reads in the order the writer used.
  const std::int64_t year = Signed(), month = Signed(), day = Signed();
  t.microsSinceMidnight = Signed();
  t.atMicros = Signed();
  // Tested on the 64-bit values, before they are narrowed to int. The time of day may reach just
  // under 86401 seconds, one more than a plain day has.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || t.microsSinceMidnight < 0 ||
      t.microsSinceMidnight >= 86401LL * 1000000) {
    Fail("a date or time out of range");
  }
  t.date = CivilDate{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
  ++calls_;
  return t;
}

bool CallLogReader::Event(HostEvent& e) {
  // Without an event `e` keeps what the caller had in it.
  if (Op(kNoEvent) == kNoEvent) {
    ++calls_;
    return false;
  }
  const std::uint8_t type = Byte(), key = Byte();
  const std::int64_t physical = Signed();
  const std::uint8_t repeat = Byte();
  const std::uint64_t character = Varint();
  // Everything is tested before the casts below, so no enum value above Quit or F12, no cut-off
  // int and no character beyond Unicode's last code point gets through.
  if (type > static_cast<std::uint8_t>(HostEvent::Type::Quit) || key > static_cast<std::uint8_t>(HostKey::F12) ||
      repeat > 1 || character > 0x10FFFF || physical < std::numeric_limits<int>::min() ||
      physical > std::numeric_limits<int>::max()) {
    Fail("an event out of range");
  }
  e = HostEvent{static_cast<HostEvent::Type>(type), static_cast<HostKey>(key), static_cast<int>(physical), repeat == 1,
                static_cast<char32_t>(character)};
  ++calls_;
  return true;
}

bool CallLogReader::Interactive() {
  const bool yes = Op(kNotInteractive) == kInteractive;
  ++calls_;
  return yes;
}

bool CallLogReader::ConsoleKey() {
  const bool yes = Op(kNoConsoleKey) == kConsoleKey;
  ++calls_;
  return yes;
}

CallLogReader::Call CallLogReader::Next() const {
  if (AtEnd()) return Call::None;
  switch (bytes_[pos_]) {
    case kNow:
      return Call::Now;
    case kLocal:
      return Call::Local;
    case kNoEvent:
    case kEvent:
      return Call::Event;
    case kNotInteractive:
    case kInteractive:
      return Call::Interactive;
    case kNoConsoleKey:
    case kConsoleKey:
      return Call::ConsoleKey;
    default:
      return Call::None;
  }
}

bool CallLogReader::Skip() {
  HostEvent e;
  switch (Next()) {
    case Call::None:
      if (AtEnd()) return false;
      Fail("an unknown call");
    case Call::Now:
      Now();
      break;
    case Call::Local:
      Local();
      break;
    case Call::Event:
      Event(e);
      break;
    case Call::Interactive:
      Interactive();
      break;
    case Call::ConsoleKey:
      ConsoleKey();
      break;
  }
  return true;
}

}  // namespace vostek
