// Fuzz targets: the data file readers, the score file and the recording reader.
#include "tests/fuzz/fuzz_targets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "backends/recording/recording.h"
#include "backends/recording/replay_host.h"
#include "platform/assets.h"
#include "platform/display.h"
#include "platform/fatal_error.h"
#include "results/score_table.h"
#include "tests/support/files.h"
#include "tests/support/ticks.h"

namespace vostek::fuzz {
namespace {

// A broken promise of the reader: stop hard, so the fuzzer reports the input.
void Require(bool holds) {
  if (!holds) std::abort();
}

Bytes Text(std::string_view s) { return {s.begin(), s.end()}; }

Bytes Image(const Bytes& data, int length = -1) {
  const int n = length < 0 ? static_cast<int>(data.size()) : length;
  Bytes file = {
      0xFD, 0x40, 0x9C, 0x02, 0x00, static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>((n >> 8) & 0xFF)};
  for (std::uint8_t b : data) file.push_back(b);
  return file;
}

// A record of w x h pixels at data byte `at`, as the sprite file holds them.
void PutRecord(Bytes& data, std::size_t at, int w, int h) {
  if (data.size() < at + 4 + static_cast<std::size_t>(w * h)) data.resize(at + 4 + static_cast<std::size_t>(w * h));
  data[at] = static_cast<std::uint8_t>((8 * w) & 0xFF);
  data[at + 1] = static_cast<std::uint8_t>((8 * w) >> 8);
  data[at + 2] = static_cast<std::uint8_t>(h & 0xFF);
  data[at + 3] = static_cast<std::uint8_t>(h >> 8);
  for (int i = 0; i < w * h; ++i) data[at + 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37);
}

}  // namespace

Outcome PaletteTarget(std::span<const std::uint8_t> data) {
  PaletteReader reader(Bytes(data.begin(), data.end()));
  Display display;
  display.SetScreenMode(DisplayMode::GraphicsMode256);
  Outcome outcome;
  try {
    for (; outcome.values < 300; ++outcome.values) {
      const int entry = outcome.values & 255;
      const Rgb6 before = display.PaletteEntry(entry);
      const std::int32_t value = reader.ReadPaletteValue();
      display.SetPaletteEntry(entry, value);
      // -1 leaves the entry; any other accepted value is its three 6-bit fields.
      const Rgb6 after = display.PaletteEntry(entry);
      if (value == -1) {
        Require(after == before);
      } else {
        Require(after.r == (value & 63) && after.g == ((value >> 8) & 63) && after.b == ((value >> 16) & 63));
        Require((value & ~0x3F3F3F) == 0);
      }
    }
  } catch (const FatalError& e) {
    Require(e.number == error::kOverflow || e.number == error::kInputPastEnd ||
            e.number == error::kIllegalFunctionCall);
    outcome.error = e.number;
  }
  return outcome;
}

Outcome ScoreFileTarget(std::span<const std::uint8_t> data) {
  // One folder for the whole run of the program, removed at its end.
  static const test::TempFolder folder;
  const std::filesystem::path file = folder.Path() / kScoreFileName;
  const Bytes before(data.begin(), data.end());
  test::WriteBytes(file, before);

  Outcome outcome;
  try {
    HighScoreTable table{};
    LoadScoreTable(file, table);
    for (int line = 1; line <= 10; ++line) Require(table[static_cast<std::size_t>(line)].size() == 43);
    // A new line in a place the bytes choose, as the results stage puts one.
    const std::size_t place = 1 + (data.empty() ? 0 : data[0] % 10);
    std::string line = "Fuzz \x86\x9b       24-12-1997   87.5%       1234";
    Require(line.size() == 43);
    for (std::size_t i = 0; i < 12 && i + 1 < data.size(); ++i) line[i] = static_cast<char>(data[i + 1]);
    table[place] = line;
    SaveScoreTable(file, table);

    const Bytes after = test::ReadBytes(file);
    Require(after.size() == std::max<std::size_t>(1720, before.size()));
    if (before.size() > 1720) Require(std::equal(before.begin() + 1720, before.end(), after.begin() + 1720));
    HighScoreTable reloaded{};
    LoadScoreTable(file, reloaded);
    for (std::size_t l = 1; l <= 10; ++l) Require(reloaded[l] == table[l]);
    // Every value written is a whole code 0.0 to 255.0.
    for (std::size_t i = 0; i < 1720; i += 4) {
      std::uint32_t bits = 0;
      for (std::size_t b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(after[i + b]) << (8 * b);
      float value;
      std::memcpy(&value, &bits, sizeof value);
      Require(value >= 0.0f && value <= 255.0f && value == static_cast<float>(static_cast<int>(value)));
    }
    outcome.values = 10;
  } catch (const FatalError&) {
    Require(false);  // a plain file in a folder of our own saves without error
  }
  return outcome;
}

Outcome ImageTarget(std::span<const std::uint8_t> data) {
  Outcome outcome;
  auto store = std::make_unique<SpriteStore>();
  auto picture = std::make_unique<PictureBuffer>();
  Display display;
  display.SetScreenMode(DisplayMode::GraphicsMode256);
  for (std::span<std::int16_t> array : {std::span<std::int16_t>(*store), std::span<std::int16_t>(*picture)}) {
    try {
      LoadImageData(data, array, 1);
    } catch (const FatalError& e) {
      Require(e.number == error::kBadFileMode);
      outcome.error = e.number;
    }
    // Draw what landed in the array, loaded or partly loaded: the record at
    // element 1 and at the indices its first words name, at places its bytes pick.
    const int indices[] = {1, array[1], array[2] & 0x3FFF, static_cast<int>(array.size()) - 2};
    for (std::size_t i = 0; i < std::size(indices); ++i) {
      const int x = data.size() > 7 + i ? data[7 + i] * 2 - 100 : 0;
      const int y = data.size() > 11 + i ? data[11 + i] - 28 : 0;
      for (DrawAction action : {DrawAction::Copy, DrawAction::Xor, DrawAction::Or}) {
        try {
          DrawSprite(display, x, y, array, indices[i], action);
          ++outcome.values;
        } catch (const FatalError& e) {
          Require(e.number == error::kIllegalFunctionCall);
        }
      }
    }
  }
  return outcome;
}

Outcome RecordingTarget(std::span<const std::uint8_t> data) {
  Outcome outcome;
  const DecodedRecording decoded = DecodeRecording(data);
  Require(decoded.recording.has_value() != !decoded.error.empty());
  if (!decoded.recording) outcome.error = 1;
  // The calls a game makes in its first moments: the local time, then rounds of
  // the clock, the events and an idle, and at the end the console.
  ReplayHost host(decoded.recording ? std::span<const std::uint8_t>(decoded.recording->calls) : data);
  try {
    host.LocalNow();
    ++outcome.values;
    for (int i = 0; i < 1000; ++i) {
      const std::int64_t now = host.NowMicros();
      HostEvent event;
      while (host.NextEvent(event)) ++outcome.values;
      host.IdleUntil(now + 1);
      ++outcome.values;
    }
    host.ConsoleInteractive();
    host.TakeConsoleKey();
  } catch (const CallLogMismatch&) {
    outcome.error = 1;
  }
  return outcome;
}

std::vector<Bytes> PaletteSeeds() {
  return {
      Text(" 4144959 \r\n 0 \r\n 63 \r\n"),
      Text("1,2,3\r\n\r\n-1\r\n"),
      Text("&H3F, &O17 &17\r\n1E3\n\r2.5D2\r\n"),
      Text("  7 ,8\r9\n10\x1A"
           "11"),
      // NOLINTNEXTLINE(bugprone-string-constructor): the NUL is part of the text
      Text(std::string_view("1\0"
                            "2\r\n.5\r\n-2.5\r\n2147483647.5",
                            28)),
      Text("99999999999999999999 1e-400 0000000000042\r\n"),
  };
}

std::vector<Bytes> ScoreFileSeeds() {
  auto values = [](const std::vector<float>& v) {
    Bytes b;
    for (float f : v) {
      std::uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return b;
  };
  std::vector<float> table(430, 0.0f);
  const std::string_view bo = "Bo            24-12-1997    87.5%      1234";
  for (std::size_t i = 0; i < bo.size(); ++i) table[i] = static_cast<unsigned char>(bo[i]);
  Bytes longer = values(table);
  for (int i = 0; i < 300; ++i) longer.push_back(static_cast<std::uint8_t>(i * 7));
  return {
      {}, values(table), longer, Bytes(1000, 0x42), values({65.4f, 64.5f, 65.5f, -1.0f, 256.0f, 1e30f, 134.0f, 255.5f}),
  };
}

std::vector<Bytes> ImageSeeds() {
  Bytes sprites;
  PutRecord(sprites, 0, 4, 4);
  PutRecord(sprites, 40, 16, 10);
  PutRecord(sprites, 300, 30, 20);
  Bytes strip;
  PutRecord(strip, 0, 320, 50);
  return {Image(sprites),        Image(strip), Image({1, 2, 3}, 10), Image({}), Bytes{0xFD, 0, 0, 0, 0, 0},
          Image(sprites, 0xFFFF)};
}

}  // namespace vostek::fuzz

namespace vostek::fuzz {

std::vector<Bytes> RecordingSeeds() {
  CallLogWriter log;
  LocalTime start;
  start.date = CivilDate{1997, 12, 24};
  start.microsSinceMidnight = 43200000000LL;
  log.Local(start);
  std::int64_t now = 1000;
  for (int i = 0; i < 30; ++i) {
    log.Now(now);
    if (i % 7 == 3) {
      log.Event(true, HostEvent{HostEvent::Type::KeyDown, HostKey::Character, 1032, false, 0});
      log.Event(true, HostEvent{HostEvent::Type::Text, HostKey::Unknown, 1032, false, U' '});
    }
    if (i == 20) log.Event(true, HostEvent{HostEvent::Type::KeyUp, HostKey::Left, 8, true, 0});
    log.Event(false, {});
    now += i % 3 == 0 ? test::kTickMicros : 12;
  }
  log.Interactive(true);
  log.ConsoleKey(false);
  Recording r;
  r.calls = log.Bytes();
  r.scoreFile = Bytes{0, 0, 0x80, 0x3F};
  Recording bare = r;
  bare.scoreFile.reset();
  return {EncodeRecording(r), EncodeRecording(bare), r.calls, Bytes{'V', 'R', 'E', 'C', 1, 0, 0, 0}};
}

}  // namespace vostek::fuzz
