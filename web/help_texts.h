#pragma once
// The host's texts handed to the web page's script (its help, web/help.js).

namespace vostek {

// In the browser's language: the cards, the marks, the cues and the hints.
void PublishHelpTexts();

}  // namespace vostek
