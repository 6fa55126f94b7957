#pragma once

#include <optional>
#include <string>

namespace quillbar::testing {

// The text of markup as Pango reads it: GMarkup's parser, inside the
// element Pango wraps markup in. None when it does not parse.
std::optional<std::string> markupText(const std::string& markup);

}  // namespace quillbar::testing
