// Numbers printed as BASIC prints them: integers and singles.
#include <gtest/gtest.h>

#include "platform/display.h"

namespace vostek {
namespace {

// Checks numbers as text: zero and positive values start with a space where negative ones have the
// minus sign, and PrintedInteger adds a space at the end.
TEST(NumberText, Integers) {
  struct Case {
    std::int32_t v;
    const char* integer;
  };
  const Case cases[] = {{7, " 7"},
                        {-12, "-12"},
                        {0, " 0"},
                        {32767, " 32767"},
                        {-32768, "-32768"},
                        {2147483647, " 2147483647"},
                        {-2147483647 - 1, "-2147483648"}};
  for (const Case& c : cases) {
    EXPECT_EQ(IntegerText(c.v), c.integer);
    EXPECT_EQ(PrintedInteger(c.v), std::string(c.integer) + " ");
  }
}

TEST(NumberText, Singles) {
  struct Case {
    float v;
    const char* text;
  };
  // Singles keep at most seven significant digits: 12345678 becomes 1.234568E+07, and 19999998
  // rounds up to 2E+07. A value that needs more than seven decimals also turns to E notation, so
  // .0000001 stays plain but 0.00000012 gives 1.2E-07. 99999.996f is stored as 99999.9921875,
  // hence 99999.99.
  const Case cases[] = {
      {93.5f, " 93.5"},
      {100.0f, " 100"},
      {0.5f, " .5"},
      {87.3f, " 87.3"},
      {0.05f, " .05"},
      {1234567.0f, " 1234567"},
      {12345678.0f, " 1.234568E+07"},
      {0.00000001f, " 1E-08"},
      {0.0f, " 0"},
      {-2.5f, "-2.5"},
      {9999999.0f, " 9999999"},
      {19999998.0f, " 2E+07"},
      {99999.996f, " 99999.99"},
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {0.0000001f, " .0000001"},
      {0.00000012f, " 1.2E-07"},
      {1e10f, " 1E+10"},
      {-0.001f, "-.001"},
      {10000000.0f, " 1E+07"},
      {3e-39f, " 3.000001E-39"},
      {6.2f, " 6.2"},
      {18.8f, " 18.8"},
      {-1234.5f, "-1234.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(SingleText(c.v), c.text) << c.v;
}

}  // namespace
}  // namespace vostek
