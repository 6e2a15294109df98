// The help card's texts. Their facts are the game's own rules: what each aim
// scores, what a shot and an escape cost, what ends a round, what the bonus needs.

#include "backends/overlay/help_text.h"

#include <array>
#include <cstdlib>

namespace vostek {

namespace {

// The rule that ends a round comes first: a newcomer's first rounds are lost to
// the rats, the smallest things on the screen.
constexpr std::array<std::string_view, 21> kEnglish = {
    "VOSTEK - HOW TO PLAY",
    "",
    "Rats!    A rat that reaches the gun ends the round at once. Rats",
    "         walk in along the ground from both sides: turn the gun",
    "         all the way to the rat's side and fire.",
    "Keys     Left/Right arrow turn the gun, Space fires, Enter goes on",
    "         after the title and after a round.",
    "Gamepad  D-pad or stick turns, A fires, Start is Enter, B is N.",
    "Score    every shot -2; a rat shot +5; a duck or a rabbit on the",
    "         upper rows +2 to +9, the sooner the more (the ducks walk",
    "         right, the rabbits left); one that gets away -10.",
    "Aim      seven aims: the five middle ones shoot at the upper rows,",
    "         the two outermost along the ground at the nearest rat.",
    "Round    three minutes, or until a rat reaches the gun. The",
    "         picture then stands still: press Enter.",
    "Bonus    only when the time runs out: a hit rate of 93% with no",
    "         upper target past the middle gives 200 points; 91% with",
    "         none escaped gives 100.",
    "",
    "F1 help   F2 sound on/off   Pause pause   Alt+Enter full screen",
    "PrtSc save the picture   Press any key to go on.",
};

constexpr std::array<std::string_view, 21> kDanish = {
    "VOSTEK - S\u00c5DAN SPILLER DU",
    "",
    "Rotter!  En rotte, der n\u00e5r frem til gev\u00e6ret, slutter runden.",
    "         Rotterne kommer hen ad jorden fra begge sider: drej",
    "         gev\u00e6ret helt over til rottens side, og skyd.",
    "Taster   venstre/h\u00f8jre piletast drejer gev\u00e6ret, mellemrumstasten",
    "         skyder, Enter g\u00e5r videre efter titlen og efter en runde.",
    "Gamepad  pilekors/styrepind drejer, A skyder, Start: Enter, B: N.",
    "Point    skud -2; en rotte +5; and eller kanin foroven +2 til +9:",
    "         jo tidligere, jo flere point (\u00e6nderne g\u00e5r mod h\u00f8jre,",
    "         kaninerne mod venstre); et m\u00e5l, der slipper v\u00e6k, -10.",
    "Sigte    syv stillinger: de fem midterste skyder mod de \u00f8verste",
    "         r\u00e6kker, de to yderste hen ad jorden mod n\u00e6rmeste rotte.",
    "Runde    tre minutter, eller til en rotte n\u00e5r frem til gev\u00e6ret.",
    "         Billedet fryser: tryk Enter.",
    "Bonus    kun n\u00e5r tiden l\u00f8ber ud: tr\u00e6fprocent 93 % og intet m\u00e5l",
    "         foroven forbi midten giver 200 point; 91 % og intet m\u00e5l",
    "         sluppet v\u00e6k giver 100.",
    "",
    "F1 hj\u00e6lp   F2 lyd til/fra   Pause pause   Alt+Enter fuldsk\u00e6rm",
    "PrtSc gem sk\u00e6rmbillede   Tryk p\u00e5 en tast for at g\u00e5 videre.",
};

// Rows only are checked here; the width of each line, at most kHelpCardColumns characters, is not.
// OverlayPlacesFor adds two rows of margin, so a full card of 22 is (22 + 2) * 16 = 384 pixels
// high and still fits a picture of 400, where 24 rows would need 416.
static_assert(kEnglish.size() <= kHelpCardRows && kDanish.size() <= kHelpCardRows);

// The touch card names the page's buttons: the turn buttons, Fire (Skyd),
// Enter and N beside the picture, and help, sound and picture over it.
constexpr std::array<std::string_view, 24> kTouchEnglish = {
    "VOSTEK - HOW TO PLAY",
    "",
    "Rats!   A rat that reaches the gun ends",
    "        the round at once. Rats walk in",
    "        along the ground from both sides:",
    "        turn the gun all the way to the",
    "        rat's side and tap Fire.",
    "Touch   hold \u25c0 or \u25b6 to turn the gun, tap",
    "        Fire to shoot; tap the picture or",
    "        Enter to go on, N to stop playing.",
    "Score   every shot -2; a rat shot +5; a",
    "        duck or a rabbit on the upper rows",
    "        +2 to +9, the sooner the more; one",
    "        that gets away -10.",
    "Aim     seven aims: the five middle ones",
    "        shoot at the upper rows, the two",
    "        outermost along the ground.",
    "Round   three minutes, or until a rat",
    "        reaches the gun. Then tap Enter.",
    "Bonus   when the time runs out: 93% hits",
    "        and no upper target past the middle",
    "        give 200; 91% and none escaped 100.",
    "? help   \u266a sound   \u25a3 picture",
    "Tap the card to go on.",
};

// The text column starts at 9 here, one further in than in the English touch card, because
// "Rotter!" is longer than "Rats!". That leaves 44 - 9 = 35 characters for the text of a row.
constexpr std::array<std::string_view, 26> kTouchDanish = {
    "VOSTEK - S\u00c5DAN SPILLER DU",
    "",
    "Rotter!  En rotte, der n\u00e5r frem til",
    "         gev\u00e6ret, slutter runden. Rotterne",
    "         kommer hen ad jorden fra begge",
    "         sider: drej gev\u00e6ret helt over til",
    "         rottens side, og tryk p\u00e5 Skyd.",
    "Tryk     hold \u25c0 eller \u25b6 for at dreje",
    "         gev\u00e6ret, tryk p\u00e5 Skyd for at",
    "         skyde; tryk p\u00e5 billedet eller Enter",
    "         for at g\u00e5 videre, N for at stoppe.",
    "Point    skud -2; en rotte +5; and eller",
    "         kanin foroven +2 til +9: jo",
    "         tidligere, jo flere point; et m\u00e5l,",
    "         der slipper v\u00e6k, -10.",
    "Sigte    syv stillinger: de fem midterste",
    "         skyder mod de \u00f8verste r\u00e6kker, de",
    "         to yderste hen ad jorden.",
    "Runde    tre minutter, eller til en rotte",
    "         n\u00e5r frem til gev\u00e6ret. Tryk Enter.",
    "Bonus    n\u00e5r tiden l\u00f8ber ud: tr\u00e6fprocent",
    "         93 % og intet m\u00e5l foroven forbi",
    "         midten giver 200; 91 % og intet m\u00e5l",
    "         sluppet v\u00e6k giver 100.",
    "? hj\u00e6lp   \u266a lyd   \u25a3 billede",
    "Tryk p\u00e5 kortet for at g\u00e5 videre.",
};

// The Danish card uses all 26 rows, so one more row there needs a larger kTouchCardRows; the
// English one has two to spare.
static_assert(kTouchEnglish.size() <= kTouchCardRows && kTouchDanish.size() <= kTouchCardRows);

// Changes ASCII letters only and does not depend on the C locale, as std::tolower would. The sum
// is an int, hence the cast: 'D' gives 68 - 65 + 97 = 100, which is 'd'.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A string_view must not be built from a null pointer, so an unset variable becomes an empty view
// and then counts the same as one set to nothing. The view points into the environment itself: use
// it before anything changes the environment.
std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

HelpLanguage LanguageOfLocale(std::string_view locale) {
  // The language is the part before the territory, the code set or the modifier.
  const std::size_t end = locale.find_first_of("_-.@");
  // With no separator `end` is npos and substr takes the whole name, so "da" stays "da" and "C"
  // stays "C"; in "da_DK.UTF-8" the first separator is at 2, which leaves "da".
  const std::string_view language = locale.substr(0, end);
  // The size is tested first, which keeps both indexes in range for an empty name and keeps longer
  // names that begin with "da" from matching.
  if (language.size() == 2 && Lower(language[0]) == 'd' && Lower(language[1]) == 'a') return HelpLanguage::Danish;
  return HelpLanguage::English;
}

HelpLanguage LanguageOfEnvironment(std::string_view lcAll, std::string_view lcMessages, std::string_view lang) {
  // The first name that is not empty decides, even when it leads to English: with LC_ALL "C" and
  // LANG "da_DK.UTF-8" the answer is English, and LANG is not looked at.
  for (std::string_view name : {lcAll, lcMessages, lang}) {
    if (!name.empty()) return LanguageOfLocale(name);
  }
  return HelpLanguage::English;
}

// The three arguments have the same type, so a swapped pair would compile and quietly change which
// variable wins. The environment is read anew at each call.
HelpLanguage LanguageOfThisProcess() { return LanguageOfEnvironment(Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG")); }

// The span refers to a constexpr array that lives as long as the program, so callers may keep it.
// ComposeOverlayPicture gives row 0 the heading's colour, so the heading must stay first.
std::span<const std::string_view> HelpCardLines(HelpLanguage language) {
  return language == HelpLanguage::Danish ? std::span<const std::string_view>(kDanish)
                                          : std::span<const std::string_view>(kEnglish);
}

// OverlayPlacesFor sizes the mark's box from this same text, so a longer word widens the box by
// itself.
std::string_view PausedText(HelpLanguage language) { return language == HelpLanguage::Danish ? "PAUSE" : "PAUSED"; }

// The arrow's glyphs are added by ComposeOverlayPicture and their cells by OverlayPlacesFor, so an
// arrow written into this text would show twice.
std::string_view EnterCueText(HelpLanguage language) {
  return language == HelpLanguage::Danish ? "Tryk Enter" : "Press Enter";
}

// The side the rat comes from is also the side to turn to. The box is the text plus five cells for
// arrows and margins: the English left cue has 35 characters, so (35 + 5) * 8 = 320 pixels.
std::string_view RatCueText(HelpLanguage language, bool fromLeft) {
  if (language == HelpLanguage::Danish)
    return fromLeft ? "Rotte! Drej helt til venstre og skyd" : "Rotte! Drej helt til h\u00f8jre og skyd";
  return fromLeft ? "Rat! Turn all the way left and fire" : "Rat! Turn all the way right and fire";
}

// Shown once CoachingHost::HoldLastScreen has set closeHint, and left out of the composed picture
// while the help card is up.
std::string_view CloseHintText(HelpLanguage language) {
  return language == HelpLanguage::Danish ? "Tryk p\u00e5 en tast for at lukke" : "Press any key to close";
}

// The two touch cards differ in length, 24 and 26 rows, and so in type; each must be turned into a
// span before the conditional can choose between them.
std::span<const std::string_view> TouchHelpCardLines(HelpLanguage language) {
  return language == HelpLanguage::Danish ? std::span<const std::string_view>(kTouchDanish)
                                          : std::span<const std::string_view>(kTouchEnglish);
}

// `touch` changes only how the action is named; HelpTextsJson writes both wordings.
std::string_view PlayAgainText(HelpLanguage language, bool touch) {
  if (language == HelpLanguage::Danish)
    return touch ? "Tryk for at spille igen" : "Tryk p\u00e5 en tast for at spille igen";
  return touch ? "Tap to play again" : "Press any key to play again";
}

// ComposeOverlayPicture does not draw this text; HelpTextsJson hands it out as "sideways".
std::string_view TurnSidewaysText(HelpLanguage language) {
  return language == HelpLanguage::Danish ? "Vend telefonen p\u00e5 tv\u00e6rs for at l\u00e6se sk\u00e6rmen"
                                          : "Turn the phone sideways to read this screen";
}

}  // namespace vostek
