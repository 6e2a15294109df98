// The host's texts (backends/overlay/help_text.h) for the page's script, in the
// language the browser names (navigator.language): the script shows them, and
// keeps no texts of its own.

#include "web/help_texts.h"

#include <string>

#include "backends/overlay/help_text_json.h"
#include "backends/web/page_imports.h"

namespace vostek {

void PublishHelpTexts() {
  char locale[64] = {};
  vostek_browser_language(locale, sizeof locale);
  vostek_set_help_texts(HelpTextsJson(LanguageOfLocale(locale)).c_str());
}

}  // namespace vostek
