#pragma once
// The host's help texts handed to the web page's script (its help, web/help.js).

namespace vostek {

// In the browser's language: the help card's lines, the paused word, the cue.
void PublishHelpTexts();

}  // namespace vostek
