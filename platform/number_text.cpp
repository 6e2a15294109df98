// The PRINT forms of numbers: a sign place (blank or minus) and the digits; single
// precision with 7 significant digits and BASIC's fixed and exponent forms.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display.h"

namespace vostek {

std::string IntegerText(std::int32_t value) {
  const std::int64_t v = value;
  std::string out(1, v < 0 ? '-' : ' ');
  out += std::to_string(v < 0 ? -v : v);
  return out;
}

std::string PrintedInteger(std::int32_t value) { return IntegerText(value) + ' '; }

std::string SingleText(float value) {
  std::string out(1, value < 0 ? '-' : ' ');
  const double magnitude = std::fabs(static_cast<double>(value));
  if (!std::isfinite(magnitude)) return out + "1.701412E+38";  // the largest single BASIC shows
  if (magnitude == 0) return out + "0";

  // The exact decimal expansion of the value (a float has at most ~112 significant
  // digits), then 7 significant digits with a dropped digit of 5 or more rounding up.
  char buf[200];
  std::snprintf(buf, sizeof buf, "%.150e", magnitude);
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  int exponent = std::atoi(p + 1);  // of the first digit
  const bool roundUp = digits.size() > 7 && digits[7] >= '5';
  digits.resize(7);
  if (roundUp) {
    int i = 6;
    for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) digits[static_cast<std::size_t>(i)] = '0';
    if (i >= 0) {
      ++digits[static_cast<std::size_t>(i)];
    } else {
      digits = "1";  // a carry out of the leading digit: one decade higher
      ++exponent;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const int n = static_cast<int>(digits.size());
  const int e = exponent - (n - 1);  // value = digits x 10^e
  if (std::abs(e) <= 7 && n + e <= 7) {
    const int k = n + e;
    if (k > 0) {
      const int whole = std::min(k, n);
      out.append(digits, 0, static_cast<std::size_t>(whole));
      if (k > n) out.append(static_cast<std::size_t>(k - n), '0');
      if (whole < n) {
        out += '.';
        out.append(digits, static_cast<std::size_t>(whole));
      }
    } else {
      out += '.';
      out.append(static_cast<std::size_t>(-k), '0');
      out += digits;
    }
    return out;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits, 1);
  }
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  const int ae = std::abs(exponent);
  if (ae < 10) out += '0';
  out += std::to_string(ae);
  return out;
}

}  // namespace vostek
