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

}  // namespace
}  // namespace vostek
