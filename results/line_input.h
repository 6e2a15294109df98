#pragma once
// The game's one keyboard line input, as BASIC's INPUT reads a single text: a
// prompt, a typed line edited with Backspace and Esc and ended by Enter, the text
// taken from it by the quote and comma rules, and "Redo from start" when the line
// holds more than one item.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vostek {

// The longest line that can be typed, in characters, as in BASIC's line editor;
// further characters are ignored.
inline constexpr std::size_t kMaxTypedLine = 255;

// The text of one typed line, or nothing when the line must be typed again:
// leading blanks and tabs skipped; a text in double quotes runs to the next quote
// (or the line's end); otherwise to the first comma or the line's end, trailing
// blanks removed. Only blanks may follow the text.
std::optional<std::string> TakeInputText(std::string_view line);

// Prints the prompt at the cursor and reads lines until one is accepted. Typed
// characters are echoed at the cursor; Backspace removes the last one, Esc all of
// them, Enter ends the line and moves the cursor to the start of the next line.
std::string InputText(Platform& platform, std::string_view prompt);

}  // namespace vostek
