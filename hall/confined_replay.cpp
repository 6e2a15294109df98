// A replay in a confined child, told back in a strict encoding.
#include "hall/confined_replay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <new>

#include "hall/deadline_io.h"
#include "hall/replay_jail.h"
#include "platform/data_files.h"
#include "platform/scratch_folder.h"
#include "platform/unique_fd.h"
#include "program/recorded_run.h"
#include "results/score_table.h"

namespace vostek::hall {

namespace fs = std::filesystem;

namespace {

// Replays a recording in a confined process and brings the result back as bytes that are checked
// on arrival. ReplayConfined forks a worker, which enters the jail and calls ReplayInJail; the
// jail's child runs ReplayChild and sends an answer. ReplayInJail decodes it, or words a reason
// when none came, and the worker encodes the result again for the parent. Both hops share one
// layout, so AnswerBytes and DecodeAnswer must change together. The enum value is the layout's
// first byte, and kFailed must stay the largest, since DecodeAnswer refuses anything above it.
enum Answer : std::uint8_t { kReplayed = 0, kRefused = 1, kFailed = 2 };

// No answer is longer: a message and the rounds a recording of at most a MiB holds.
constexpr std::size_t kLargestAnswer = 1 << 20;
constexpr std::uint32_t kMostRounds = 1 << 16;
constexpr std::size_t kPlayLength = 64;

void PutU32(std::string& out, std::uint32_t v) {
  // Low byte first, whatever the machine's own order: 258 becomes 2, 1, 0, 0, and
  // AnswerReader::U32 puts it together again.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutText(std::string& out, const std::string& text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}
// A negative number travels as its two's complement: -1 becomes 0xFFFFFFFF, and Signed turns it
// back into -1.
void PutSigned(std::string& out, int v) { PutU32(out, static_cast<std::uint32_t>(v)); }

// One byte for each pixel and three for each palette entry: 320 x 200 + 768 = 64768.
constexpr std::size_t kPictureBytes = std::size_t{kPictureWidth} * kPictureHeight + 3 * 256;

// Holds a reference, so the string must outlive the reader. After a false result the position may
// have moved and the value may be set, so reading must stop there.
class AnswerReader {
 public:
  explicit AnswerReader(const std::string& bytes) : bytes_(bytes) {}
  bool U32(std::uint32_t& v) {
    // The subtraction cannot wrap as long as pos_ is at most the size. It starts at 1, so the
    // string needs at least the kind byte; DecodeAnswer turns empty input away before it makes a
    // reader.
    if (bytes_.size() - pos_ < 4) return false;
    v = 0;
    // The inner cast keeps a char with its top bit set from being sign-extended over the higher
    // bytes.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[pos_++])) << (8 * i);
    return true;
  }
  bool Text(std::string& text) {
    std::uint32_t n = 0;
    // The length is compared with what is left and not added to pos_, so a huge one cannot
    // overflow the sum.
    if (!U32(n) || bytes_.size() - pos_ < n) return false;
    text = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  // A number from `low` to `high`.
  bool Signed(int& v, int low, int high) {
    std::uint32_t u = 0;
    if (!U32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return v >= low && v <= high;
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  std::size_t pos_ = 1;  // after the kind
};

std::string AnswerBytes(Answer kind, const std::string& message, const std::vector<ConfinedRound>& rounds,
                        const RoundPicture& picture) {
  std::string out(1, static_cast<char>(kind));
  PutText(out, message);
  PutU32(out, static_cast<std::uint32_t>(rounds.size()));
  for (const ConfinedRound& r : rounds) {
    PutSigned(out, r.score);
    // DecodeAnswer reads the fields in exactly this order; caught travels as 0 or 1.
    for (const int v : {r.hits, r.shots, r.caught ? 1 : 0, r.remainingSeconds, r.ticks, r.bonus}) PutSigned(out, v);
    PutText(out, r.tableLine);
    PutText(out, r.play);
  }
  std::string picturePart;
  if (!picture.pixels.empty()) {
    picturePart.assign(picture.pixels.begin(), picture.pixels.end());
    for (const Rgb6& c : picture.palette)
      picturePart += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  }
  PutText(out, picturePart);
  return out;
}

// _exit ends the child at once: no destructors or exit handlers run, and buffers copied from the
// parent are not flushed a second time.
[[noreturn]] void SendAnswer(int fd, Answer kind, const std::string& message,
                             const std::vector<ConfinedRound>& rounds = {}, const RoundPicture& picture = {}) {
  WriteAll(fd, AnswerBytes(kind, message, rounds, picture));
  ::_exit(0);
}

// The picture of a round's play: its 320x200 frame of 256 colours, or none.
RoundPicture PictureOf(const ScreenCopy& frame) {
  RoundPicture picture;
  if (frame.Empty()) return picture;
  const FrameView v = frame.View();
  if (v.mode != DisplayMode::GraphicsMode256 || v.width != kPictureWidth || v.height != kPictureHeight ||
      v.pixels == nullptr || v.palette == nullptr)
    return picture;
  picture.pixels.assign(v.pixels, v.pixels + std::size_t{kPictureWidth} * kPictureHeight);
  // Masked to six bits, because DecodeAnswer refuses the whole answer when one colour part is
  // above 63.
  for (std::size_t i = 0; i < picture.palette.size(); ++i)
    picture.palette[i] = {static_cast<std::uint8_t>(v.palette[i].r & 63),
                          static_cast<std::uint8_t>(v.palette[i].g & 63),
                          static_cast<std::uint8_t>(v.palette[i].b & 63)};
  return picture;
}

// The child's work, once it is shut in: the run replayed with the jail's data files.
[[noreturn]] void ReplayChild(int answer, std::span<const std::uint8_t> recording, const ReplayLimits& limits,
                              int pictureOfRound) {
  try {
    const ReplayOutcome outcome = ReplayRecording(
        recording, [] { return fs::path("/data"); }, nullptr, {}, pictureOfRound);
    // SendAnswer does not return, so the first case that holds ends the child.
    if (!outcome.refusal.empty()) SendAnswer(answer, kRefused, outcome.refusal);
    if (outcome.stopped) SendAnswer(answer, kRefused, "the replay stopped before its end");
    std::vector<ConfinedRound> rounds;
    for (const ReplayedRound& r : outcome.rounds) {
      rounds.push_back({r.score, r.hits, r.shots, r.caught, r.remainingSeconds, r.ticks, r.bonus, r.tableLine, r.play});
    }
    SendAnswer(answer, kReplayed, "", rounds, PictureOf(outcome.picture));
  } catch (const std::bad_alloc&) {
    SendAnswer(answer, kRefused,
               "the replay needs more than " + std::to_string(limits.memoryBytes >> 20) + " MiB of memory");
  } catch (const std::exception& e) {
    SendAnswer(answer, kRefused, std::string("the replay failed: ") + e.what());
  } catch (...) {
    SendAnswer(answer, kRefused, "the replay failed");
  }
}

bool IsPlay(const std::string& play) {
  return play.empty() || (play.size() == kPlayLength && std::all_of(play.begin(), play.end(), [](char c) {
                            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                          }));
}

}  // namespace

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // The failure is not reported here. The reader gets an answer that is empty or cut short, and
    // the decoding side refuses it.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// All or nothing: one missing or unreadable file gives an empty list with the reason in error. On
// success error is left as it was.
DataFiles ReadDataFiles(const fs::path& folder, std::string& error) {
  DataFiles files;
  for (const char* name : kDataFileNames) {
    std::ifstream in(folder / name, std::ios::binary);
    if (!in.is_open()) {
      error = (folder / name).string() + " is missing";
      return {};
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
      error = "cannot read " + (folder / name).string();
      return {};
    }
    files.emplace_back(name, std::move(bytes));
  }
  return files;
}

ConfinedReplay ReplayInJail(ReplayJail& jail, std::span<const std::uint8_t> recording, const ReplayLimits& limits,
                            int pictureOfRound) {
  const ChildEnd end = jail.Run([&](int answer) { ReplayChild(answer, recording, limits, pictureOfRound); });
  ConfinedReplay result;
  if (end.kind == ChildEnd::Kind::kNoChild) {
    result.message = end.why;
    return result;
  }
  // An empty answer is treated like none and falls through to the reasons below.
  if (end.kind == ChildEnd::Kind::kAnswered && !end.answer.empty()) return DecodeAnswer(end.answer);
  // No answer: what stopped it. A process 1 is not stopped by SIGXCPU, only
  // by the SIGKILL after it: its processor time tells.
  result.kind = ConfinedReplay::Kind::Refused;
  const bool signalled = WIFSIGNALED(end.status);
  // Processor time is tested before lateness, because a run that used it up may be late as well.
  // With a limit of 60, a child killed after 60 s or more of processor time is put down to that
  // limit.
  if (signalled && (WTERMSIG(end.status) == SIGXCPU || end.cpuSeconds >= limits.cpuSeconds))
    result.message = "the replay needs more than " + std::to_string(limits.cpuSeconds) + " s of processor time";
  else if (end.kind == ChildEnd::Kind::kLate)
    result.message = "the replay took more than " + std::to_string(limits.wallSeconds) + " s";
  else if (signalled)
    result.message = "the replay stopped with signal " + std::to_string(WTERMSIG(end.status));
  else
    result.message = "the replay ended without an answer";
  return result;
}

ConfinedReplay ReplayConfined(std::span<const std::uint8_t> recording, const DataFiles& data,
                              const fs::path& scratchRoot, const ReplayLimits& limits, int pictureOfRound) {
  ConfinedReplay result;
  const ScratchFolder scratch("replay-", scratchRoot);
  int ends[2];
  // The descriptors are valid only if pipe2 succeeded, so their owners are made after this test.
  if (scratch.Path().empty() || ::pipe2(ends, O_CLOEXEC) != 0) {
    result.message = "cannot make a folder or a pipe for the replay";
    return result;
  }
  UniqueFd reading(ends[0]), writing(ends[1]);
  const pid_t worker = ::fork();
  if (worker < 0) {
    result.message = "cannot start the replay";
    return result;
  }
  if (worker == 0) {
    reading.Reset();
    std::string why;
    const std::unique_ptr<ReplayJail> jail = ReplayJail::Enter(scratch.Path(), data, limits, why);
    ConfinedReplay answer;
    answer.message = why;
    if (jail) answer = ReplayInJail(*jail, recording, limits, pictureOfRound);
    // The worker must leave by _exit: returning would run destructors on its copies of the
    // parent's objects, scratch included, while the parent still uses the folder.
    WriteAll(writing.Get(), EncodeAnswer(answer));
    ::_exit(0);
  }
  // The parent gives up its own copy of the write end. While that stayed open, the pipe would not
  // read as closed when the worker ends, and ReadBy would wait for its deadline.
  writing.Reset();
  std::string bytes;
  // Five seconds beyond the replay's own limit let the worker report a late replay itself: with a
  // limit of 30 the parent waits 35.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallSeconds + 5);
  const IoEnd read = ReadBy(reading.Get(), deadline, kLargestAnswer + 1, bytes);
  // Without the kill, waitpid below could block on a worker that is still running.
  if (read != IoEnd::kClosed) ::kill(worker, SIGKILL);
  int status = 0;
  while (::waitpid(worker, &status, 0) < 0 && errno == EINTR) {
  }
  if (read != IoEnd::kClosed || bytes.empty()) {
    result.message = "the replay's worker gave no answer";
    return result;
  }
  return DecodeAnswer(bytes);
}

std::string EncodeAnswer(const ConfinedReplay& replay) {
  const Answer kind = replay.kind == ConfinedReplay::Kind::Replayed  ? kReplayed
                      : replay.kind == ConfinedReplay::Kind::Refused ? kRefused
                                                                     : kFailed;
  return AnswerBytes(kind, replay.message, replay.rounds, replay.picture);
}

// `whole` tells a damaged answer from a well-formed one that itself says Failed.
ConfinedReplay DecodeAnswer(const std::string& bytes, bool* whole) {
  ConfinedReplay result;
  if (whole != nullptr) *whole = false;
  // Starts from a fresh result, so rounds read before the damage was found are not handed out.
  const auto damaged = [&result] {
    result = ConfinedReplay{};
    result.message = "the replay's answer is damaged";
    return result;
  };
  // The kind is compared unsigned: as a signed char, 0x80 would be negative and pass the test.
  if (bytes.empty() || bytes.size() > kLargestAnswer || static_cast<std::uint8_t>(bytes[0]) > kFailed) return damaged();
  const auto kind = static_cast<std::uint8_t>(bytes[0]);
  AnswerReader in(bytes);
  std::uint32_t count = 0;
  if (!in.Text(result.message) || !in.U32(count) || count > kMostRounds) return damaged();
  // The game's counts are 16-bit; a round's play lasts minutes, not days.
  constexpr int kMost = 32767;
  constexpr int kMostTicks = 1 << 24;
  for (std::uint32_t i = 0; i < count; ++i) {
    ConfinedRound r;
    int caught = 0;
    // Score may span the full signed 16-bit range, -32768 to 32767, and bonus reaches 65535.
    // Remaining seconds go down to -1, while hits, shots and ticks may not be negative.
    if (!in.Signed(r.score, -kMost - 1, kMost) || !in.Signed(r.hits, 0, kMost) || !in.Signed(r.shots, 0, kMost) ||
        !in.Signed(caught, 0, 1) || !in.Signed(r.remainingSeconds, -1, kMost) || !in.Signed(r.ticks, 0, kMostTicks) ||
        !in.Signed(r.bonus, 0, 2 * kMost + 1) || !in.Text(r.tableLine) || !in.Text(r.play))
      return damaged();
    if ((!r.tableLine.empty() && r.tableLine.size() != static_cast<std::size_t>(kLineLength)) || !IsPlay(r.play))
      return damaged();
    r.caught = caught == 1;
    result.rounds.push_back(std::move(r));
  }
  std::string picture;
  // Bytes left over after the picture count as damage too.
  if (!in.Text(picture) || (!picture.empty() && picture.size() != kPictureBytes) || !in.AtEnd()) return damaged();
  if (!picture.empty()) {
    const std::size_t pixels = std::size_t{kPictureWidth} * kPictureHeight;
    result.picture.pixels.assign(picture.begin(), picture.begin() + static_cast<std::ptrdiff_t>(pixels));
    for (std::size_t i = 0; i < 256; ++i) {
      // Part k of entry i lies behind the pixels: entry 2 has its red at 64000 + 6 = 64006.
      const auto c = [&](std::size_t k) { return static_cast<std::uint8_t>(picture[pixels + 3 * i + k]); };
      if (c(0) > 63 || c(1) > 63 || c(2) > 63) return damaged();
      result.picture.palette[i] = {c(0), c(1), c(2)};
    }
  }
  // Set only after the last check, like the kind, so a damaged answer cannot pass as a finished
  // replay.
  if (whole != nullptr) *whole = true;
  result.kind = kind == kReplayed  ? ConfinedReplay::Kind::Replayed
                : kind == kRefused ? ConfinedReplay::Kind::Refused
                                   : ConfinedReplay::Kind::Failed;
  return result;
}

}  // namespace vostek::hall
