// Writes the host's help texts as a module for the web page (its export helpTextsOf,
// by language), so that the page can show the card of a first start while the
// program is still loading. The texts stay in one place: backends/overlay/help_text.
// Usage: make_help_texts OUTPUT.js

#include <cstdio>
#include <fstream>

#include "backends/overlay/help_text_json.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_help_texts OUTPUT.js\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "// Written by the build (tools/make_help_texts) from the host's help texts.\n"
      << "export const helpTextsOf = {\n"
      << "  en: " << vostek::HelpTextsJson(vostek::HelpLanguage::English) << ",\n"
      << "  da: " << vostek::HelpTextsJson(vostek::HelpLanguage::Danish) << ",\n"
      << "};\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_help_texts: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
