#include "app/app_delegate.h"

namespace quillbar {

std::string AppDelegate::formatUpdateTime(double secondsSince1970) const {
  // The hour stays on the 24-hour clock although the day-period marker
  // follows it.
  return platform_.textFormatting.formatDate(secondsSince1970, "M/dd/yyyy HH:mm a");
}

}  // namespace quillbar
