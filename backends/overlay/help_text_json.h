#pragma once
// The host's texts of one language as one JSON object, for the web page: the
// build writes both languages into the page's help_texts.js, and the web
// program hands the page those of the browser's language.

#include <string>

#include "backends/overlay/help_text.h"

namespace vostek {

// {"card": [lines], "touchCard": [lines], "paused", "cue", "ratLeft",
// "ratRight", "closeHint", "playAgain", "playAgainTouch", "sideways"}: UTF-8,
// every string quoted as JSON (and so as JavaScript) quotes it.
std::string HelpTextsJson(HelpLanguage language);

}  // namespace vostek
