// Numbers as text: print_number's three forms, the "##.###^^^^" picture and
// read_number's parse. Rounding to a number of digits is half away from zero
// on the exact decimal value of the binary number.
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/core/number_text.h"

namespace display {

namespace {

// |value| = 0.d1 d2 d3 ... x 10^(exponent + 1), i.e. d1.d2d3... x 10^exponent.
struct Decimal {
  std::string digits;  // exactly `count` digits, the first not 0
  int exponent = 0;
};

// The value rounded to `count` significant digits, for a finite non-zero value.
Decimal round_to_digits(double value, int count) {
  // Every double has an exact decimal expansion of at most 767 significant
  // digits, so this shows it whole and the rounding below sees the exact tail.
  static char buffer[800];
  std::snprintf(buffer, sizeof buffer, "%.770e", std::fabs(value));
  std::string all;
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') all += *p;
  Decimal d;
  d.exponent = std::atoi(p + 1);
  d.digits = all.substr(0, count);
  if (all[count] >= '5') {
    int i = count - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      ++d.exponent;
    }
  }
  return d;
}

std::string number_text(double value, int significant) {
  if (value == 0) return " 0 ";
  std::string text = value < 0 ? "-" : " ";
  std::fenv_t saved;
  std::feholdexcept(&saved);
  Decimal d = round_to_digits(value, significant);
  std::fesetenv(&saved);

  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  const int n = static_cast<int>(d.digits.size());
  const int k = d.exponent - (n - 1);  // value = digits x 10^k
  if (k >= 0 && n + k <= significant) {
    text += d.digits + std::string(k, '0');
  } else if (k < 0 && -k <= significant) {
    if (d.exponent >= 0) {
      text += d.digits.substr(0, d.exponent + 1) + "." + d.digits.substr(d.exponent + 1);
    } else {
      text += "." + std::string(-d.exponent - 1, '0') + d.digits;
    }
  } else {
    text += d.digits.substr(0, 1);
    if (n > 1) text += "." + d.digits.substr(1);
    text += d.exponent < 0 ? "E-" : "E+";
    text += std::to_string(std::abs(d.exponent));
  }
  return text + " ";
}

}  // namespace

std::string number_text(float value) { return number_text(static_cast<double>(value), 7); }
std::string number_text(double value) { return number_text(value, 15); }

std::string formatted_text(std::string_view picture, double value) {
  // Places before the point (the first is the sign place), after it, exponent.
  const auto point = picture.find('.');
  const int before = static_cast<int>(point == std::string_view::npos ? picture.find('^') : point);
  int after = 0;
  std::size_t i = before + (point == std::string_view::npos ? 0 : 1);
  while (i < picture.size() && picture[i] == '#') ++after, ++i;
  const bool exponent_form = picture.substr(i).starts_with("^^^^");

  if (!exponent_form) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%*.*f", before + (after > 0 ? after + 1 : 0), after, value);
    return buffer;
  }
  const int leading = before > 1 ? before - 1 : 1;  // digits before the point
  std::string text = value < 0 ? "-" : " ";
  Decimal d;
  if (value == 0) {
    d.digits = std::string(leading + after, '0');
    d.exponent = leading - 1;
  } else {
    std::fenv_t saved;
    std::feholdexcept(&saved);
    d = round_to_digits(value, leading + after);
    std::fesetenv(&saved);
  }
  const int shown_exponent = d.exponent - (leading - 1);
  text += d.digits.substr(0, leading);
  if (point != std::string_view::npos) text += "." + d.digits.substr(leading);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", shown_exponent < 0 ? '-' : '+', std::abs(shown_exponent));
  return text + exponent;
}

bool parse_number(std::string_view line, double& value) {
  std::size_t i = 0;
  auto digit_at = [&](std::size_t j) { return j < line.size() && line[j] >= '0' && line[j] <= '9'; };
  while (i < line.size() && line[i] == ' ') ++i;
  std::string number;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) number += line[i++];
  std::string whole, fraction;
  while (digit_at(i)) whole += line[i++];
  if (i < line.size() && line[i] == '.') {
    ++i;
    while (digit_at(i)) fraction += line[i++];
  }
  value = 0;
  if (whole.empty() && fraction.empty()) return true;
  long exponent = 0;
  if (i < line.size() && (line[i] == 'E' || line[i] == 'e' || line[i] == 'D' || line[i] == 'd')) {
    std::size_t j = i + 1;
    bool negative = false;
    if (j < line.size() && (line[j] == '+' || line[j] == '-')) negative = line[j++] == '-';
    while (digit_at(j)) {
      if (exponent < 100000) exponent = exponent * 10 + (line[j] - '0');
      ++j;
    }
    if (negative) exponent = -exponent;
  }
  number += (whole.empty() ? "0" : whole) + "." + fraction + "e" + std::to_string(exponent);

  std::fenv_t saved;
  std::feholdexcept(&saved);
  errno = 0;
  value = std::strtod(number.c_str(), nullptr);
  const bool overflow = errno == ERANGE && std::isinf(value);
  std::fesetenv(&saved);
  return !overflow;
}

}  // namespace display
