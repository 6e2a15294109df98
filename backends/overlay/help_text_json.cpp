// The host's texts written out as JSON.
#include "backends/overlay/help_text_json.h"

#include <cstdio>
#include <span>
#include <string_view>

namespace vostek {

namespace {

// `text` (UTF-8) as a JSON string: quotes, backslashes and control characters
// escaped, everything else as it is.
void Quote(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // Where char is signed, the bytes of a UTF-8 letter such as å are negative and would pass the
    // test for control characters below; as unsigned they are 0x80 or more and go out unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

void Field(std::string& out, std::string_view name, std::string_view text) {
  // Relies on `out` starting as the lone "{": at size 1 no member has been written and no comma is
  // due.
  out += out.size() > 1 ? ", " : "";
  Quote(out, name);
  out += ": ";
  Quote(out, text);
}

void Lines(std::string& out, std::string_view name, std::span<const std::string_view> lines) {
  out += out.size() > 1 ? ", " : "";
  Quote(out, name);
  out += ": [";
  // The length of `out` cannot tell here, as the name is already in it.
  bool first = true;
  for (const std::string_view line : lines) {
    if (!first) out += ", ";
    first = false;
    Quote(out, line);
  }
  out += ']';
}

}  // namespace

std::string HelpTextsJson(HelpLanguage language) {
  std::string out = "{";
  Lines(out, "card", HelpCardLines(language));
  Lines(out, "touchCard", TouchHelpCardLines(language));
  Field(out, "paused", PausedText(language));
  Field(out, "cue", EnterCueText(language));
  Field(out, "ratLeft", RatCueText(language, true));
  Field(out, "ratRight", RatCueText(language, false));
  Field(out, "closeHint", CloseHintText(language));
  Field(out, "playAgain", PlayAgainText(language, false));
  Field(out, "playAgainTouch", PlayAgainText(language, true));
  Field(out, "sideways", TurnSidewaysText(language));
  out += '}';
  return out;
}

}  // namespace vostek
