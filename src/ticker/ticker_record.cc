/*
 * Reads a string field without converting other types: a JSON number 7 gives none, the string "7"
 * gives its text.
 */
#include "ticker/ticker_record.h"

namespace quillbar {

std::optional<std::string> fieldText(const TickerRecord& record, std::string_view key) {
  if (!record.is_object()) return std::nullopt;
  auto value = record.find(key);
  if (value == record.end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace quillbar
