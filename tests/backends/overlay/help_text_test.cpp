// The help card's language follows the locale, and both cards fit the card and
// the code page and carry the rules' numbers.

#include "backends/overlay/help_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/codepage.h"
#include "platform/host/utf8.h"

namespace vostek {
namespace {

TEST(HelpText, LanguageOfLocale) {
  struct Case {
    const char* locale;
    HelpLanguage language;
  };
  const Case cases[] = {
      {"da_DK.UTF-8", HelpLanguage::Danish}, {"da", HelpLanguage::Danish},
      {"da-DK", HelpLanguage::Danish},       {"DA_dk", HelpLanguage::Danish},
      {"da_DK@euro", HelpLanguage::Danish},  {"en_GB.UTF-8", HelpLanguage::English},
      {"C", HelpLanguage::English},          {"POSIX", HelpLanguage::English},
      {"", HelpLanguage::English},           {"dan", HelpLanguage::English},
      {"de_DE", HelpLanguage::English},      {"\xff\xfe_DK", HelpLanguage::English},
      {"_da", HelpLanguage::English},        {"d", HelpLanguage::English},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
}

TEST(HelpText, TheFirstLocaleSetCounts) {
  EXPECT_EQ(LanguageOfEnvironment("", "", "da_DK.UTF-8"), HelpLanguage::Danish);
  EXPECT_EQ(LanguageOfEnvironment("", "da_DK.UTF-8", "en_US.UTF-8"), HelpLanguage::Danish);
  EXPECT_EQ(LanguageOfEnvironment("C", "da_DK.UTF-8", "da_DK.UTF-8"), HelpLanguage::English);
  EXPECT_EQ(LanguageOfEnvironment("", "", ""), HelpLanguage::English);
}

TEST(HelpText, CardsFitTheCardAndTheCodePage) {
  for (HelpLanguage language : {HelpLanguage::English, HelpLanguage::Danish}) {
    const auto lines = HelpCardLines(language);
    EXPECT_LE(static_cast<int>(lines.size()), kHelpCardRows);
    std::string all;
    for (std::string_view line : lines) {
      std::array<char32_t, 256> characters{};
      const std::size_t n = DecodeUtf8(line, characters);
      EXPECT_LE(static_cast<int>(n), kHelpCardColumns) << line;
      for (std::size_t i = 0; i < n; ++i) EXPECT_TRUE(UnicodeToCodePage(characters[i]).has_value()) << line;
      all += std::string(line) + "\n";
    }
    // The rules' numbers: a shot, a ground hit, the upper hits, an escape, the
    // bonus limits (Danish writes "93 %") and points; the keys that go on, help
    // and sound; and first of all the rule that ends a round, the rats.
    const bool danish = language == HelpLanguage::Danish;
    for (const char* fact : {"-2", "+5", "+2", "+9", "-10", danish ? "93 %" : "93%", danish ? "91 %" : "91%", "200",
                             "100", "Enter", "F1", "F2", "Pause"}) {
      EXPECT_NE(all.find(fact), std::string::npos) << fact << " missing from\n" << all;
    }
    EXPECT_EQ(lines[2].rfind(danish ? "Rotter!" : "Rats!", 0), 0u) << lines[2];
  }
}

// The touch card fits a phone held upright, tells the same rules (the rats
// first), names the page's buttons, and has none of a keyboard's words.
TEST(HelpText, TouchCardsSpeakOfTaps) {
  for (HelpLanguage language : {HelpLanguage::English, HelpLanguage::Danish}) {
    const auto lines = TouchHelpCardLines(language);
    EXPECT_LE(static_cast<int>(lines.size()), kTouchCardRows);
    std::string all;
    for (std::string_view line : lines) {
      std::array<char32_t, 256> characters{};
      EXPECT_LE(static_cast<int>(DecodeUtf8(line, characters)), kTouchCardColumns) << line;
      all += std::string(line) + "\n";
    }
    const bool danish = language == HelpLanguage::Danish;
    EXPECT_EQ(lines[0], HelpCardLines(language)[0]);
    EXPECT_EQ(lines[2].rfind(danish ? "Rotter!" : "Rats!", 0), 0u) << lines[2];
    for (const char* fact :
         {"-2", "+5", "+2", "+9", "-10", danish ? "93 %" : "93%", danish ? "91 %" : "91%", "200", "100",
          danish ? "Skyd" : "Fire", "Enter", "N ", "\u25c0", "\u25b6", "?", "\u266a", "\u25a3"}) {
      EXPECT_NE(all.find(fact), std::string::npos) << fact << " missing from\n" << all;
    }
    for (const char* keyboard :
         {"F1", "F2", "Alt+Enter", "PrtSc", "Space", "mellemrum", "arrow", "piletast", "any key", "en tast", "Pause"}) {
      EXPECT_EQ(all.find(keyboard), std::string::npos) << keyboard << " on the touch card\n" << all;
    }
  }
}

TEST(HelpText, PlayAgainAndTurnSideways) {
  struct Case {
    HelpLanguage language;
    bool touch;
    const char* playAgain;
  };
  const Case cases[] = {
      {HelpLanguage::English, false, "Press any key to play again"},
      {HelpLanguage::English, true, "Tap to play again"},
      {HelpLanguage::Danish, false, "Tryk p\u00e5 en tast for at spille igen"},
      {HelpLanguage::Danish, true, "Tryk for at spille igen"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayAgainText(c.language, c.touch), c.playAgain);
  EXPECT_EQ(TurnSidewaysText(HelpLanguage::English), "Turn the phone sideways to read this screen");
  EXPECT_EQ(TurnSidewaysText(HelpLanguage::Danish), "Vend telefonen p\u00e5 tv\u00e6rs for at l\u00e6se sk\u00e6rmen");
}

}  // namespace
}  // namespace vostek
