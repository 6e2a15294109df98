// PaletteFile reading as BASIC's INPUT# and VAL do it, and the loading display
// that repaints its texts in every newly loaded colour.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/assets.h"
#include "platform/display.h"
#include "platform/fatal_error.h"
#include "platform/platform.h"

namespace vostek {
namespace {

constexpr int kEndOfFileByte = 26;  // DOS text end: the file's contents stop here
constexpr std::size_t kReadChunk = 4096;
// Each pass of the loading display lasts this long, so that its 233 or 256 passes
// take about a second, as they did on a PC of the time.
constexpr std::int64_t kLoadingPassMicros = 4000;

bool IsValBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// "&H3F", "&O17", "&17": digits of the base after the prefix, up to the first byte
// that is not one. The plain value counts; above 2147483647 it overflows.
std::int32_t RadixValue(std::string_view text, int base) {
  std::int64_t value = 0;
  for (char c : text) {
    const int digit = DigitValue(c);
    if (digit >= base) break;
    value = value * base + digit;
    if (value > std::numeric_limits<std::int32_t>::max()) RaiseFatalError(error::kOverflow);
  }
  return static_cast<std::int32_t>(value);
}

// Cursor over a decimal number's text that steps over blanks, which VAL ignores
// wherever they stand inside a decimal number.
class DecimalText {
 public:
  explicit DecimalText(std::string_view text) : text_(text) {}
  char Peek() {
    while (pos_ < text_.size() && IsValBlank(text_[pos_])) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void Next() { ++pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Sign, digits, point and fraction, exponent with E or D. Converted to the nearest
// double as VAL does, then rounded to the nearest integer, a half to the even one.
std::int32_t DecimalValue(std::string_view text) {
  DecimalText in(text);
  bool negative = false;
  if (in.Peek() == '+' || in.Peek() == '-') {
    negative = in.Peek() == '-';
    in.Next();
  }
  std::string whole, fraction;
  while (IsDigit(in.Peek())) {
    whole += in.Peek();
    in.Next();
  }
  if (in.Peek() == '.') {
    in.Next();
    while (IsDigit(in.Peek())) {
      fraction += in.Peek();
      in.Next();
    }
  }
  constexpr std::int64_t kExponentCap = 1000000000000000;  // far past any value that fits
  std::int64_t exponent = 0;
  const char e = in.Peek();
  if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
    in.Next();
    bool exponentNegative = false;
    if (in.Peek() == '+' || in.Peek() == '-') {
      exponentNegative = in.Peek() == '-';
      in.Next();
    }
    while (IsDigit(in.Peek())) {
      exponent = std::min(exponent * 10 + (in.Peek() - '0'), kExponentCap);
      in.Next();
    }
    if (exponentNegative) exponent = -exponent;
  }

  // Decade of the leading significant digit: the value lies in
  // [10^(decade - 1), 10^decade).
  const std::size_t firstWhole = whole.find_first_not_of('0');
  std::int64_t decade = 0;
  if (firstWhole != std::string::npos) {
    whole.erase(0, firstWhole);
    decade = static_cast<std::int64_t>(whole.size());
  } else {
    whole.clear();
    const std::size_t firstFraction = fraction.find_first_not_of('0');
    if (firstFraction == std::string::npos) return 0;  // no digit but zeros, or none
    decade = -static_cast<std::int64_t>(firstFraction);
  }
  decade += exponent;
  if (decade > 10) RaiseFatalError(error::kOverflow);  // at least 10^10
  if (decade < 0) return 0;                            // below 0.1: rounds to 0

  std::string canonical = whole.empty() ? "0" : whole;
  canonical += '.';
  canonical += fraction.empty() ? "0" : fraction;
  canonical += 'e';
  canonical += std::to_string(exponent);
  // Correctly rounded like std::from_chars, which the web build's library lacks
  // for floating point; the program never changes the C locale.
  const double magnitude = std::strtod(canonical.c_str(), nullptr);
  double rounded = std::nearbyint(magnitude);  // ties to even in the default mode
  if (negative) rounded = -rounded;
  if (rounded < -2147483648.0 || rounded > 2147483647.0) RaiseFatalError(error::kOverflow);
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

std::int32_t PaletteItemValue(std::string_view item) {
  std::size_t i = 0;
  while (i < item.size() && (item[i] == ' ' || item[i] == '\t' || item[i] == '\n')) ++i;
  item.remove_prefix(i);
  if (!item.empty() && item.front() == '&') {
    item.remove_prefix(1);
    if (!item.empty() && (item.front() == 'H' || item.front() == 'h')) return RadixValue(item.substr(1), 16);
    if (!item.empty() && (item.front() == 'O' || item.front() == 'o')) return RadixValue(item.substr(1), 8);
    return RadixValue(item, 8);
  }
  return DecimalValue(item);
}

PaletteReader::PaletteReader(const std::filesystem::path& file) : bytes_(kReadChunk) {
  // Opened without waiting for a writer: a FIFO or a device is refused.
  PlainFileStatus status;
  int e = 0;
  file_ = OpenPlainFile(file, status, e);
  if (!file_.Valid()) RaiseFatalError(DataFileOpenError(status, e));
}

PaletteReader::PaletteReader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)), end_(bytes_.size()) {}

// Refills the buffer with the next bytes of the file, counting off the ones before
// from kMaxDataFileRead; false at its end. A read interrupted by a signal is made again.
bool PaletteReader::Fill() {
  if (!file_.Valid() || (left_ -= end_) == 0) return false;
  for (;;) {
    const ssize_t n = ::read(file_.Get(), bytes_.data(), std::min(bytes_.size(), left_));
    if (n > 0) {
      pos_ = 0;
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) return false;
    if (errno != EINTR) RaiseFatalError(FileErrorFromErrno(errno));
  }
}

int PaletteReader::Peek() {
  if (ended_) return -1;
  if (pos_ >= end_ && !Fill()) {
    ended_ = true;
    return -1;
  }
  if (bytes_[pos_] == kEndOfFileByte) {
    ended_ = true;  // nothing after it is ever read
    return -1;
  }
  return bytes_[pos_];
}

int PaletteReader::Get() {
  const int c = Peek();
  if (c >= 0) ++pos_;
  return c;
}

std::int32_t PaletteReader::ReadPaletteValue() {
  while (Peek() == ' ') Get();
  if (Peek() < 0) RaiseFatalError(error::kInputPastEnd);

  std::string& item = item_;
  item.clear();
  bool afterLineFeed = false;
  for (;;) {
    const int c = Get();
    if (c < 0 || c == ',') break;  // after a comma nothing more is read
    if (c == ' ') {
      while (Peek() == ' ') Get();
      if (Peek() == ',') {
        Get();
      } else if (Peek() == '\r') {
        Get();
        if (Peek() == '\n') Get();
      }
      break;  // any other byte starts the next item
    }
    if (c == '\r') {
      // Deliberate: a carriage return right after line feeds is swallowed, so a
      // file with LF CR line ends runs its lines together into one item.
      if (afterLineFeed) {
        afterLineFeed = false;
        continue;
      }
      if (Peek() == '\n') Get();
      break;
    }
    if (c == 0) continue;  // byte 0 is dropped and leaves no trace
    afterLineFeed = c == '\n';
    if (item.size() < kMaxItemBytes) item += static_cast<char>(c);
  }
  return PaletteItemValue(item);
}

void ShowPaletteLoading(Platform& platform, const std::filesystem::path& file, int n,
                        std::span<const LoadingLine> lines) {
  PaletteReader reader(file);
  Display& display = platform.display;
  Machine& machine = platform.machine;
  const std::int64_t start = machine.GetHost().NowMicros();
  for (int i = 0; i < n; ++i) {
    display.SetPaletteEntry(i, reader.ReadPaletteValue());
    // The texts are painted in the colour just loaded; the first pass paints them
    // in colour 0, the cleared screen's, so they first appear invisible.
    display.SetForeground(i);
    for (const LoadingLine& line : lines) {
      display.LocateCursor(line.row, line.column);
      display.PrintText(line.text, true);
    }
    // Every pass is shown and paced; keys pressed meanwhile wait in the buffer.
    machine.PauseUntil(start + (i + 1) * kLoadingPassMicros);
  }
}

PaletteReader::PaletteReader(UniqueFd file) : file_(std::move(file)), bytes_(kReadChunk) {}

}  // namespace vostek
