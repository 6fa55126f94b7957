/*
 * Turns a POSIX locale name into an ICU locale id by cutting off modifier, codeset and territory
 * and joining what ICU needs in its own order. The lookup of the user's variables passes the first
 * non-empty value through the same conversion.
 */
#include "platform/linux/posix_locale.h"

#include <array>
#include <utility>

namespace quillbar::platform::linux_desktop {
namespace {

constexpr std::string_view kPosixLocale = "en_US_POSIX";

// glibc's script modifiers and the ICU scripts they name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kScriptModifiers{{
    {"latin", "Latn"},
    {"cyrillic", "Cyrl"},
    {"devanagari", "Deva"},
}};

std::string_view scriptOfModifier(std::string_view modifier) {
  for (const auto& [name, script] : kScriptModifiers) {
    // A modifier that names no script, such as "euro", finds no match and is dropped: "de_DE@euro"
    // becomes "de_DE".
    if (name == modifier) return script;
  }
  return {};
}

}  // namespace

std::string icuLocaleIdFromPosix(std::string_view posixName) {
  std::string_view modifier;
  // The modifier stands last, so it goes first: "sr_RS.UTF-8@latin" leaves "sr_RS.UTF-8", and the
  // cut at the dot then leaves "sr_RS".
  if (auto at = posixName.find('@'); at != std::string_view::npos) {
    modifier = posixName.substr(at + 1);
    posixName = posixName.substr(0, at);
  }
  if (auto dot = posixName.find('.'); dot != std::string_view::npos) posixName = posixName.substr(0, dot);
  if (posixName.empty() || posixName == "C" || posixName == "POSIX") return std::string(kPosixLocale);

  std::string_view language = posixName.substr(0, posixName.find('_'));
  std::string_view territory;
  // Without a "_" the language is the whole name, and substr() past its end would throw.
  if (language.size() < posixName.size()) territory = posixName.substr(language.size() + 1);

  std::string id(language);
  if (std::string_view script = scriptOfModifier(modifier); !script.empty()) id.append("_").append(script);
  if (!territory.empty()) id.append("_").append(territory);
  return id;
}

std::string userLocaleId(LocaleCategory category, const EnvironmentLookup& lookup) {
  const char* categoryVariable = category == LocaleCategory::Monetary ? "LC_MONETARY" : "LC_TIME";
  // An empty variable counts as unset, as in setlocale().
  for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
    const char* value = lookup(variable);
    if (value != nullptr && *value != '\0') return icuLocaleIdFromPosix(value);
  }
  return std::string(kPosixLocale);
}

}  // namespace quillbar::platform::linux_desktop
