#pragma once

#include <unicode/uversion.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "platform/linux/posix_locale.h"
#include "platform/text_formatting.h"

U_NAMESPACE_BEGIN
class NumberFormat;
U_NAMESPACE_END

namespace quillbar::platform::linux_desktop {

// Money and date text with ICU, in the locales the environment names and
// the time zone the host is in when the text is made (TZ, else
// /etc/localtime as it is then).
// Money formatters are kept for each locale and style, the same as they
// would be made anew.
class IcuTextFormatting final : public TextFormatting {
 public:
  explicit IcuTextFormatting(EnvironmentLookup lookup);
  IcuTextFormatting(const IcuTextFormatting&) = delete;
  IcuTextFormatting& operator=(const IcuTextFormatting&) = delete;
  ~IcuTextFormatting() override;

  std::string formatMoney(double value, const MoneyStyle& style) override;
  std::string formatDate(double secondsSince1970, std::string_view pattern) override;

 private:
  // By locale id, currency and fraction digits.
  using MoneyKey = std::tuple<std::string, std::string, int>;

  icu::NumberFormat* moneyFormatter(const MoneyStyle& style);

  EnvironmentLookup lookup_;
  std::map<MoneyKey, std::unique_ptr<icu::NumberFormat>> moneyFormatters_;
};

}  // namespace quillbar::platform::linux_desktop
