// The host's texts (backends/overlay/help_text.h) for the page's script, in the
// language the browser names (navigator.language): the script shows them, and
// keeps no texts of its own.

#include "web/help_texts.h"

#include <emscripten.h>

#include <string>

#include "backends/overlay/help_text.h"

namespace {

// clang-format off
EM_JS(int, vostek_browser_language, (char* out, int size), {
  stringToUTF8(String(navigator.language || ""), out, size);
  return 0;
});

EM_JS(void, vostek_set_help_texts, (const char* card, const char* paused, const char* cue), {
  window.vostekHelpTexts = { card: UTF8ToString(card).split("\n"), paused: UTF8ToString(paused), cue: UTF8ToString(cue) };
});
// clang-format on

}  // namespace

namespace vostek {

void PublishHelpTexts() {
  char locale[64] = {};
  vostek_browser_language(locale, sizeof locale);
  const HelpLanguage language = LanguageOfLocale(locale);
  std::string card;
  for (std::string_view line : HelpCardLines(language)) {
    if (!card.empty()) card += '\n';
    card += line;
  }
  vostek_set_help_texts(card.c_str(), std::string(PausedText(language)).c_str(),
                        std::string(EnterCueText(language)).c_str());
}

}  // namespace vostek
