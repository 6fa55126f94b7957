#pragma once

#include "platform/linux/posix_locale.h"
#include "platform/text_formatting.h"

namespace quillbar::platform::linux_desktop {

// Money and date text with ICU, in the locales the environment names and
// the time zone the host is in when the text is made.
class IcuTextFormatting final : public TextFormatting {
 public:
  explicit IcuTextFormatting(EnvironmentLookup lookup);

  std::string formatMoney(double value, const MoneyStyle& style) override;
  std::string formatDate(double secondsSince1970, std::string_view pattern) override;

 private:
  EnvironmentLookup lookup_;
};

}  // namespace quillbar::platform::linux_desktop
