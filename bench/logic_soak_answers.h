#pragma once

#include <optional>
#include <string>

namespace quillbar::bench {

// The answers the logic soak hands out in turn: two good tickers with other
// figures (so that every good answer changes the label and the menu), a
// transport failure, bodies that are not JSON, and JSON of the wrong shape
// (100,000 nested arrays among them).
// An empty optional is a transport failure.
const std::optional<std::string>& logicSoakAnswer(std::size_t update);

}  // namespace quillbar::bench
