/*
 * Parses a displayed figure back into numbers and compares those with the received value, so
 * nothing is formatted here. receivedNumber turns received text into a double, and showsMoney and
 * showsDate test a title's figure against such a double. Both eat the text from the front through
 * take and takeNumber, which shorten the caller's view only on success, so the checks must run in
 * the order in which the characters stand.
 */
#include "fuzz/figure_texts.h"

#include <locale.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

namespace quillbar::fuzzing {
namespace {

bool isDigit(char character) { return character >= '0' && character <= '9'; }

bool allDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), isDigit); }

bool take(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

// Takes from MINIMUM to MAXIMUM digits off the front of the text.
std::optional<long long> takeNumber(std::string_view& text, std::size_t minimum, std::size_t maximum) {
  std::size_t count = 0;
  while (count < text.size() && count < maximum && isDigit(text[count])) ++count;
  long long value = 0;
  // A run longer than MAXIMUM leaves its remaining digits in the view: with a maximum of 2, "123/"
  // gives 12, and a following take of "/" fails on the 3.
  if (count < minimum || std::from_chars(text.data(), text.data() + count, value).ec != std::errc()) {
    return std::nullopt;
  }
  text.remove_prefix(count);
  return value;
}

// "1,234,567.89" as 1234567.89: groups of three after a first of one to
// three digits, and exactly two after the point.
std::optional<double> groupedAmount(std::string_view text) {
  std::size_t point = text.find('.');
  if (point == std::string_view::npos || text.size() - point - 1 != 2 || !allDigits(text.substr(point + 1))) {
    return std::nullopt;
  }
  std::string digits;
  std::string_view whole = text.substr(0, point);
  for (bool first = true; first || !whole.empty(); first = false) {
    std::size_t comma = whole.find(',');
    std::string_view group = whole.substr(0, comma);
    bool sized = first ? (group.size() >= 1 && group.size() <= 3) : group.size() == 3;
    if (!sized || !allDigits(group)) return std::nullopt;
    digits += group;
    whole = comma == std::string_view::npos ? std::string_view() : whole.substr(comma + 1);
    // A comma with nothing after it would otherwise end the loop as if the number were complete,
    // and "1,.00" would pass as 1.
    if (comma != std::string_view::npos && whole.empty()) return std::nullopt;
  }
  digits += text.substr(point);
  return strtod(digits.c_str(), nullptr);
}

locale_t posixLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

// 15 October 1582 and 1 January 10000, 00:00 UTC.
constexpr double kFirstGregorianSecond = -12219292800.0;
constexpr double kFirstSecondOfYear10000 = 253402300800.0;

}  // namespace

std::optional<double> receivedNumber(std::string_view text) {
  auto forbidden = [](char character) {
    auto byte = static_cast<unsigned char>(character);
    return byte > 127 || byte == ' ' || (byte >= '\t' && byte <= '\r');
  };
  // strtod itself skips leading white space, so that has to be ruled out beforehand. An embedded
  // NUL is caught below, since parsing stops there, short of the string's end.
  if (text.empty() || std::any_of(text.begin(), text.end(), forbidden)) return std::nullopt;
  std::string terminated(text);
  char* end = nullptr;
  double value = strtod_l(terminated.c_str(), &end, posixLocale());
  if (end != terminated.c_str() + terminated.size()) return std::nullopt;
  return value;
}

bool showsMoney(std::string_view text, double value) {
  // The sign bit decides, not a comparison with zero, so -0.0 must show as "-$0.00".
  if (take(text, "-") != std::signbit(value) || !take(text, "$")) return false;
  if (std::isnan(value)) return text == "NaN";
  if (std::isinf(value)) return text == "\u221e";
  std::optional<double> shown = groupedAmount(text);
  if (!shown) return false;
  // Half a cent, and the rounding of the figures on both sides.
  double magnitude = std::fabs(value);
  return std::fabs(*shown - magnitude) <= 0.005 * (1 + 1e-9) + magnitude * 4 * DBL_EPSILON;
}

bool showsDate(std::string_view text, double secondsSince1970) {
  std::optional<long long> month = takeNumber(text, 1, 2);
  std::optional<long long> day, year, hour, minute;
  if (!month || !take(text, "/") || !(day = takeNumber(text, 2, 2)) || !take(text, "/") ||
      !(year = takeNumber(text, 4, 9)) || !take(text, " ") || !(hour = takeNumber(text, 2, 2)) || !take(text, ":") ||
      !(minute = takeNumber(text, 2, 2)) || !take(text, " ")) {
    return false;
  }
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 ||
      text != (*hour < 12 ? "AM" : "PM")) {
    return false;
  }
  // Written as a negated range so that NaN, which fails both comparisons, returns here too. It
  // also keeps the cast below within the range of long long.
  if (!(secondsSince1970 >= kFirstGregorianSecond && secondsSince1970 < kFirstSecondOfYear10000)) return true;
  // The instant as ICU takes it, whole milliseconds, then whole seconds,
  // both rounded down.
  auto milliseconds = static_cast<long long>(std::floor(secondsSince1970 * 1000.0));
  // Integer division truncates towards zero, so a negative remainder takes off one more: -1500 ms
  // gives -1 - 1 = -2 seconds, not -1.
  auto seconds = static_cast<time_t>(milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0));
  tm fields{};
  if (gmtime_r(&seconds, &fields) == nullptr) return false;
  return *month == fields.tm_mon + 1 && *day == fields.tm_mday && *year == fields.tm_year + 1900LL &&
         *hour == fields.tm_hour && *minute == fields.tm_min;
}

}  // namespace quillbar::fuzzing
