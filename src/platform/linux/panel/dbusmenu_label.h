#pragma once

#include <string>
#include <string_view>

namespace quillbar::platform::linux_desktop {

// The dbusmenu "label" for a row's title. Menu clients read a single "_" as
// a mnemonic marker and "__" as an underscore, so every underscore is doubled
// to show the title as it is.
std::string dbusmenuLabel(std::string_view title);

}  // namespace quillbar::platform::linux_desktop
