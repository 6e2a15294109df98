// The help card's texts. Their facts are the game's own rules: what each aim
// scores, what a shot and an escape cost, what ends a round, what the bonus needs.

#include "backends/overlay/help_text.h"

#include <array>
#include <cstdlib>

namespace vostek {

namespace {

constexpr std::array<std::string_view, 21> kEnglish = {
    "VOSTEK - HOW TO PLAY",
    "",
    "Keys     Left/Right arrow turn the gun, Space fires,",
    "         Enter goes on after the title and after a round.",
    "Gamepad  D-pad or stick turns, A fires, Start is Enter, B is N.",
    "",
    "Score    every shot -2; a hit on the ground +5;",
    "         a hit on the two upper rows +2 to +9: the sooner, the",
    "         more (the top row walks right, the row below it left);",
    "         an upper target that leaves the screen -10.",
    "Aim      the gun has seven aims. The two outermost shoot along",
    "         the ground at the target nearest the gun on that side.",
    "Round    three minutes, or until a ground target reaches the gun.",
    "         The picture then stands still: press Enter.",
    "Bonus    only when the time runs out: a hit rate of 93% with no",
    "         upper target past the middle gives 200 points; 91% with",
    "         none escaped gives 100.",
    "",
    "F1 this help   Pause pause   Alt+Enter full screen   PrtSc picture",
    "F2  sound on/off",
    "Press any key to go on.",
};

constexpr std::array<std::string_view, 21> kDanish = {
    "VOSTEK - S\u00c5DAN SPILLER DU",
    "",
    "Taster   pil venstre/h\u00f8jre drejer gev\u00e6ret, mellemrum skyder,",
    "         Enter g\u00e5r videre efter titlen og efter en runde.",
    "Gamepad  pilekors/stik drejer, A skyder, Start er Enter, B er N.",
    "",
    "Point    hvert skud -2; en tr\u00e6ffer p\u00e5 jorden +5;",
    "         en tr\u00e6ffer i de to \u00f8verste r\u00e6kker +2 til +9: jo f\u00f8r,",
    "         jo mere (\u00f8verste r\u00e6kke g\u00e5r mod h\u00f8jre, den anden mod",
    "         venstre); et m\u00e5l foroven, der slipper v\u00e6k, -10.",
    "Sigte    gev\u00e6ret har syv stillinger. De to yderste skyder hen ad",
    "         jorden mod det n\u00e6rmeste m\u00e5l p\u00e5 den side.",
    "Runde    tre minutter, eller til et m\u00e5l p\u00e5 jorden n\u00e5r gev\u00e6ret.",
    "         Billedet st\u00e5r s\u00e5 stille: tryk Enter.",
    "Bonus    kun n\u00e5r tiden l\u00f8ber ud: hitrate 93% og intet m\u00e5l",
    "         foroven forbi midten giver 200 point; 91% og intet m\u00e5l",
    "         sluppet v\u00e6k giver 100.",
    "",
    "F1 hj\u00e6lp   Pause pause   Alt+Enter fuld sk\u00e6rm   PrtSc billede",
    "F2  lyd til/fra",
    "Tryk p\u00e5 en tast for at g\u00e5 videre.",
};

static_assert(kEnglish.size() <= kHelpCardRows && kDanish.size() <= kHelpCardRows);

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

HelpLanguage LanguageOfLocale(std::string_view locale) {
  // The language is the part before the territory, the code set or the modifier.
  const std::size_t end = locale.find_first_of("_-.@");
  const std::string_view language = locale.substr(0, end);
  if (language.size() == 2 && Lower(language[0]) == 'd' && Lower(language[1]) == 'a') return HelpLanguage::Danish;
  return HelpLanguage::English;
}

HelpLanguage LanguageOfEnvironment(std::string_view lcAll, std::string_view lcMessages, std::string_view lang) {
  for (std::string_view name : {lcAll, lcMessages, lang}) {
    if (!name.empty()) return LanguageOfLocale(name);
  }
  return HelpLanguage::English;
}

HelpLanguage LanguageOfThisProcess() { return LanguageOfEnvironment(Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG")); }

std::span<const std::string_view> HelpCardLines(HelpLanguage language) {
  return language == HelpLanguage::Danish ? std::span<const std::string_view>(kDanish)
                                          : std::span<const std::string_view>(kEnglish);
}

std::string_view PausedText(HelpLanguage language) { return language == HelpLanguage::Danish ? "PAUSE" : "PAUSED"; }

std::string_view EnterCueText(HelpLanguage language) {
  return language == HelpLanguage::Danish ? "Tryk Enter" : "Press Enter";
}

}  // namespace vostek
