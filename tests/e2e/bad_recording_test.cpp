// Recordings made to hurt, replayed by the real binary: endless devices, a FIFO
// with no writer, a huge sparse file, a folder, a tiny file that declares a long
// call log, logs that unpack to far more than their size, logs that ask for
// answers far faster than a game does (a real round among them). Each is
// refused with exit code 2 and its message, quickly and within a bound on the
// memory it took.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <functional>

#include "backends/recording/recording.h"
#include "tests/support/child_run.h"
#include "tests/support/files.h"

namespace vostek {
namespace {

const std::string kGame = VOSTEK_GAME_BINARY;

#if defined(__SANITIZE_ADDRESS__)
constexpr long kSlackKilobytes = 400 * 1024;  // shadow memory and quarantine
#else
constexpr long kSlackKilobytes = 0;
#endif

void WriteBytes(const std::filesystem::path& file, const RecordBytes& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Where the call log's declared length stands: after the header and the fixed
// fields of a recording without a score file.
constexpr std::size_t kCallsSizeAt = 12 + 1 + 4 + 8 + 4 + 8 + 8 + 8;

void Put32At(RecordBytes& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The checksum made right again after a change, so only the change is judged.
void Reseal(RecordBytes& bytes) {
  const std::uint64_t sum = Fnv1a(std::span(bytes).first(bytes.size() - 8));
  for (int i = 0; i < 8; ++i)
    bytes[bytes.size() - 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));
}

// A recording whose call log is `calls`, declared as `declared` bytes long.
RecordBytes WithCalls(RecordBytes calls, std::uint32_t declared) {
  Recording r;
  r.calls = std::move(calls);
  RecordBytes bytes = EncodeRecording(r);
  Put32At(bytes, kCallsSizeAt, declared);
  Reseal(bytes);
  return bytes;
}

// `size` bytes of empty polls a millisecond apart (a clock reading 1 ms on,
// then no event): calls at a game's pace.
RecordBytes PacedPolls(std::size_t size) {
  RecordBytes calls(size);
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    calls[i] = 1;
    calls[i + 1] = 0xd0;  // +1000 zigzagged is 2000: 0xd0 0x0f as a varint
    calls[i + 2] = 0x0f;
    calls[i + 3] = 3;
  }
  return calls;
}

TEST(BadRecording, RefusedQuicklyWithItsMessageAndLittleMemory) {
  struct Case {
    const char* what;
    std::function<std::string(const std::filesystem::path& folder)> make;  // gives the file to replay
    const char* message;
    long peakKilobytes;
  };
  const Case cases[] = {
      {"the endless zeros of /dev/zero", [](const auto&) { return std::string("/dev/zero"); },
       "it is a device, not a plain file", 64 * 1024},
      {"a FIFO with no writer",
       [](const auto& f) {
         ::mkfifo((f / "fifo.vrec").c_str(), 0600);
         return (f / "fifo.vrec").string();
       },
       "it is a FIFO, not a plain file", 64 * 1024},
      {"a folder", [](const auto& f) { return f.string(); }, "it is a folder, not a file", 64 * 1024},
      {"a sparse file of 4 GiB",
       [](const auto& f) {
         const auto file = f / "sparse.vrec";
         std::ofstream(file, std::ios::binary) << "VREC";
         std::filesystem::resize_file(file, std::uintmax_t{4} << 30);
         return file.string();
       },
       "the recording is damaged (longer than any recording)", 64 * 1024},
      {"a sparse file of 4 GiB of zeros",
       [](const auto& f) {
         const auto file = f / "zeros.vrec";
         std::ofstream(file).close();  // made empty
         std::filesystem::resize_file(file, std::uintmax_t{4} << 30);
         return file.string();
       },
       "not a Vostek recording", 64 * 1024},
      {"1800 bytes that declare a call log of 1 GiB",
       [](const auto& f) {
         RecordBytes noise(1700);
         for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
         WriteBytes(f / "tiny.vrec", WithCalls(noise, 1u << 30));
         return (f / "tiny.vrec").string();
       },
       "its call log is too long", 64 * 1024},
      {"1800 bytes that declare the longest call log",
       [](const auto& f) {
         RecordBytes noise(1700);
         for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
         WriteBytes(f / "tiny.vrec", WithCalls(noise, 1u << 27));
         return (f / "tiny.vrec").string();
       },
       "its call log does not unpack", 64 * 1024},
      {"a log that unpacks past its declared length",
       [](const auto& f) {
         WriteBytes(f / "bomb.vrec", WithCalls(PacedPolls(std::size_t{1} << 27), 1u << 20));
         return (f / "bomb.vrec").string();
       },
       "its call log does not unpack", 64 * 1024},
      {"a log of valid calls at the longest length, a game's pace",
       [](const auto& f) {
         WriteBytes(f / "bomb.vrec", WithCalls(PacedPolls(std::size_t{1} << 27), 1u << 27));
         return (f / "bomb.vrec").string();
       },
       "are not those of the recorded run", 200 * 1024},
      {"a real round with 300000 extra polls at no elapsed time",
       [](const auto& f) {
         DecodedRecording d = DecodeRecording(test::ReadBytes(VOSTEK_REPLAYS_DIR "/catch.vrec"));
         Recording r = *d.recording;
         CallLogReader first(r.calls);
         first.Skip();
         RecordBytes polls;
         for (int i = 0; i < 300000; ++i) polls.insert(polls.end(), {1, 0, 3});  // the clock unmoved, no event
         r.calls.insert(r.calls.begin() + static_cast<std::ptrdiff_t>(first.Position()), polls.begin(), polls.end());
         WriteBytes(f / "costly.vrec", EncodeRecording(r));
         return (f / "costly.vrec").string();
       },
       "the recording asks for answers faster than a game does", 64 * 1024},
      {"a log of valid calls at the longest length, all at once",
       [](const auto& f) {
         WriteBytes(f / "bomb.vrec", WithCalls(RecordBytes(std::size_t{1} << 27, 3), 1u << 27));
         return (f / "bomb.vrec").string();
       },
       "the recording asks for answers faster than a game does", 64 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder folder;
    const std::string file = c.make(folder.Path());
    const test::ChildResult run = test::RunChild({kGame, "--replay", file}, folder.Path());
    std::printf("%-48s exit %d, %.2f s, peak %ld kB\n", c.what, run.code, run.seconds, run.peakKilobytes);
    EXPECT_EQ(run.code, 2) << run.said;
    EXPECT_NE(run.said.find(c.message), std::string::npos) << run.said;
    EXPECT_LT(run.peakKilobytes, c.peakKilobytes + kSlackKilobytes);
    EXPECT_LT(run.seconds, 120);  // a hang guard only: the times are printed above
  }
}

}  // namespace
}  // namespace vostek
