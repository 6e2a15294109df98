#pragma once
// The host's own texts, in English and Danish, in one place for every backend:
// the help card, the paused mark, the cue that the game waits for Enter, the
// first rounds' rat cue, the hint that a key closes the last screen, and what a
// touch screen says instead (the card of taps, playing again, turning the
// phone). The
// language follows the locale (the desktop's LC_ALL, LC_MESSAGES or LANG, the
// browser's navigator.language); anything but Danish reads as English.

#include <span>
#include <string_view>

namespace vostek {

enum class HelpLanguage { English, Danish };

// The language a locale name asks for: "da", "da_DK.UTF-8", "da-DK" and the like
// are Danish; everything else (empty, "C", a name that cannot be read) English.
HelpLanguage LanguageOfLocale(std::string_view locale);
// The language of the first set of LC_ALL, LC_MESSAGES and LANG, as POSIX
// orders them (empty when unset).
HelpLanguage LanguageOfEnvironment(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);
// The same for this process's environment.
HelpLanguage LanguageOfThisProcess();

// The help card, one line a row (UTF-8, at most kHelpCardColumns characters a
// line, kHelpCardRows lines); the first line is its heading.
inline constexpr int kHelpCardColumns = 66;
inline constexpr int kHelpCardRows = 22;
std::span<const std::string_view> HelpCardLines(HelpLanguage language);
// The paused mark's word.
std::string_view PausedText(HelpLanguage language);
// The cue while the game waits for Enter; its arrow is drawn after it.
std::string_view EnterCueText(HelpLanguage language);
// The first rounds' cue when a rat comes in from the left or from the right;
// an arrow at that edge is drawn beside it.
std::string_view RatCueText(HelpLanguage language, bool fromLeft);
// The hint while the last screen waits for a key.
std::string_view CloseHintText(HelpLanguage language);

// The help card of a touch screen: the same rules told in taps and the page's
// on-screen controls, narrow enough for a phone held upright (at most
// kTouchCardColumns characters a line); the first line is its heading.
inline constexpr int kTouchCardColumns = 44;
inline constexpr int kTouchCardRows = 26;
std::span<const std::string_view> TouchHelpCardLines(HelpLanguage language);
// Where a last screen cannot be closed (a web page), a key or a tap plays again.
std::string_view PlayAgainText(HelpLanguage language, bool touch);
// Where a text screen cannot be drawn large enough to read (a phone held upright).
std::string_view TurnSidewaysText(HelpLanguage language);

}  // namespace vostek
