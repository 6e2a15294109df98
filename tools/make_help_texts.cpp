// Writes the host's help texts as a module for the web page (its export helpTextsOf,
// by language), so that the page can show the card of a first start while the
// program is still loading. The texts stay in one place: backends/overlay/help_text.
// Usage: make_help_texts OUTPUT.js

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "backends/overlay/help_text.h"

namespace {

// `text` (UTF-8) as a JavaScript string literal.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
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
  return out + "\"";
}

std::string TextsOf(vostek::HelpLanguage language) {
  std::string card;
  for (const std::string_view line : vostek::HelpCardLines(language)) {
    card += card.empty() ? "[" : ", ";
    card += Quoted(line);
  }
  return "{ card: " + card + "], paused: " + Quoted(vostek::PausedText(language)) +
         ", cue: " + Quoted(vostek::EnterCueText(language)) + " }";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_help_texts OUTPUT.js\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "// Written by the build (tools/make_help_texts) from the host's help texts.\n"
      << "export const helpTextsOf = {\n"
      << "  en: " << TextsOf(vostek::HelpLanguage::English) << ",\n"
      << "  da: " << TextsOf(vostek::HelpLanguage::Danish) << ",\n"
      << "};\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_help_texts: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
