#include "ticker/parse_number.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

namespace quillbar {
namespace {

bool isForbidden(char character) {
  auto byte = static_cast<unsigned char>(character);
  return byte > 127 || byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

// A locale object, never the global locale: another part of the process may
// have switched that to one with a comma as decimal mark.
locale_t posixLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
  if (text.empty() || std::any_of(text.begin(), text.end(), isForbidden)) return std::nullopt;
  // strtod needs a terminated string, and an embedded NUL must not end the
  // text early.
  std::string terminated(text);
  char* end = nullptr;
  double value = strtod_l(terminated.c_str(), &end, posixLocale());
  if (end != terminated.c_str() + terminated.size()) return std::nullopt;
  return value;
}

}  // namespace quillbar
