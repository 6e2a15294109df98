// The one line input: typed characters echoed, Backspace and Enter, the length limit.
#include "results/line_input.h"

#include "platform/key_codes.h"

namespace vostek {
namespace {

// Where a typed line's characters stand: one cell each, in reading order from the
// cell after the prompt, wrapping at the right edge like any printed text.
class EchoedLine {
 public:
  explicit EchoedLine(Display& display)
      : display_(display), startRow_(display.CursorRow()), startColumn_(display.CursorColumn()) {}

  const std::string& Text() const { return text_; }

  void Add(char ch) {
    text_.push_back(ch);
    // A tab is kept in the line but echoed as one blank, so that every typed
    // character takes exactly one cell and Backspace can find it again.
    display_.PrintText(std::string_view(ch == key::kTab ? " " : &ch, 1), false);
    // Printing may have scrolled the window: follow the line up.
    const int offset = Offset(text_.size() - 1);
    startRow_ = display_.CursorRow() - offset / display_.Columns();
  }

  void RemoveLast() {
    if (text_.empty()) return;
    const std::size_t last = text_.size() - 1;
    text_.pop_back();
    Blank(last);
    PlaceCursor(last);
  }

  void RemoveAll() {
    for (std::size_t i = 0; i < text_.size(); ++i) Blank(i);
    text_.clear();
    PlaceCursor(0);
  }

 private:
  // Cells from column 1 of the start row to character i.
  int Offset(std::size_t i) const { return startColumn_ - 1 + static_cast<int>(i); }
  int RowOf(std::size_t i) const { return startRow_ + Offset(i) / display_.Columns(); }
  int ColumnOf(std::size_t i) const { return Offset(i) % display_.Columns() + 1; }

  void Blank(std::size_t i) {
    display_.LocateCursor(RowOf(i), ColumnOf(i));
    display_.PrintText(" ", false);
  }
  // The cursor goes where character i would be typed. The prompt never ends in
  // the last column, so the start cell is a real cell.
  void PlaceCursor(std::size_t i) { display_.LocateCursor(RowOf(i), ColumnOf(i)); }

  Display& display_;
  int startRow_;
  int startColumn_;
  std::string text_;
};

// While a line is typed, only the keyboard types (not a gamepad's buttons).
class TextEntry {
 public:
  explicit TextEntry(Machine& machine) : machine_(machine) { machine_.SetTextEntry(true); }
  ~TextEntry() { machine_.SetTextEntry(false); }
  TextEntry(const TextEntry&) = delete;
  TextEntry& operator=(const TextEntry&) = delete;

 private:
  Machine& machine_;
};

// Reads keys until Enter; gives the typed line.
std::string ReadTypedLine(Platform& platform) {
  const TextEntry entry(platform.machine);
  EchoedLine line(platform.display);
  for (;;) {
    const KeyText key = platform.machine.PollKey();
    if (key.size() != 1) continue;  // no key, or a key without a character
    const char ch = key[0];
    if (ch == key::kEnter) break;
    if (ch == key::kBackspace) {
      line.RemoveLast();
    } else if (ch == key::kEscape) {
      line.RemoveAll();
    } else if (ch == key::kTab || static_cast<unsigned char>(ch) >= key::kSpace) {
      if (line.Text().size() < kMaxTypedLine) line.Add(ch);
    }
    // Other control characters, and characters beyond the longest line, are not typed.
  }
  platform.display.PrintText("", true);
  return line.Text();
}

bool OnlyBlanks(std::string_view rest) { return rest.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

std::optional<std::string> TakeInputText(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string();
  line.remove_prefix(first);
  if (line.front() == '"') {
    line.remove_prefix(1);
    const std::size_t close = line.find('"');
    if (close == std::string_view::npos) return std::string(line);
    if (!OnlyBlanks(line.substr(close + 1))) return std::nullopt;
    return std::string(line.substr(0, close));
  }
  const std::size_t comma = line.find(',');
  if (comma != std::string_view::npos) return std::nullopt;  // a second item follows
  const std::size_t end = line.find_last_not_of(' ');
  return std::string(line.substr(0, end + 1));
}

std::string InputText(Platform& platform, std::string_view prompt) {
  Display& display = platform.display;
  display.PrintText(prompt, false);
  for (;;) {
    const std::string typed = ReadTypedLine(platform);
    if (std::optional<std::string> text = TakeInputText(typed)) return *text;
    display.PrintText("", true);  // an empty line after the typed one
    display.PrintText("Redo from start", true);
    display.PrintText(prompt, false);
  }
}

}  // namespace vostek
