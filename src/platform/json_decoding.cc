#include "platform/json_decoding.h"

namespace quillbar::platform {

JsonOutcome decodeJson(std::string_view body) {
  // The parser is iterative, so deep nesting cannot exhaust the stack here.
  nlohmann::json value = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return JsonOutcome{std::move(value)};
}

}  // namespace quillbar::platform
