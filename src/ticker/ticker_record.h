#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillbar {

// The first object of a ticker answer: string keys to JSON values. Every
// value the display reads is a JSON string, numbers as decimal text.
using TickerRecord = nlohmann::json;

// The value of the key (exact, case-sensitive) when it is a JSON string;
// none when the key is missing or holds any other type.
std::optional<std::string> fieldText(const TickerRecord& record, std::string_view key);

}  // namespace quillbar
