// UTF-8 text as code points.

#include "platform/host/utf8.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace vostek {
namespace {

// Checks DecodeUtf8 with a table of byte strings and the code points expected from them, then with
// an output shorter than the text. In the table a malformed sequence gives one U+FFFD, and the
// next valid character still comes through.
struct Utf8Case {
  const char* name;
  std::string text;
  std::vector<char32_t> code;
};

TEST(DecodeUtf8, GivesCodePointsAndReplacesMalformedBytes) {
  const Utf8Case cases[] = {
      {"ASCII", "Nn 1", {U'N', U'n', U' ', U'1'}},
      {"two bytes (a-ring)", "\xC3\xA5", {0xE5}},
      {"three bytes (euro)", "\xE2\x82\xAC", {0x20AC}},
      {"four bytes", "\xF0\x9F\x8E\xAF", {0x1F3AF}},
      {"lone continuation",
       "\x80"
       "a",
       {0xFFFD, U'a'}},
      {"truncated at the end", "a\xC3", {U'a', 0xFFFD}},
      {"truncated before ASCII", "\xE2\x82z", {0xFFFD, U'z'}},
      {"overlong", "\xC0\x80", {0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD}},
      {"invalid lead byte", "\xFF", {0xFFFD}},
  };
  for (const Utf8Case& c : cases) {
    // Eight elements hold the longest case, four code points; the comparison below stops at n, so
    // the unused zeros stay out of it.
    std::array<char32_t, 8> out{};
    const std::size_t n = DecodeUtf8(c.text, out);
    EXPECT_EQ(std::vector<char32_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), c.code) << c.name;
  }
}

TEST(DecodeUtf8, StopsWhenTheOutputIsFull) {
  std::array<char32_t, 2> out{};
  EXPECT_EQ(DecodeUtf8("abc", out), 2u);
  EXPECT_EQ(out[1], U'b');
}

}  // namespace
}  // namespace vostek
