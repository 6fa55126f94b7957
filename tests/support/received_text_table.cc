/*
 * Reads a JSON table of texts and serves its rows and one limit from it. Both public functions go
 * through table(), which parses the file at first use and keeps the result; textOf expands texts
 * that the table spells as pieces.
 */
#include "support/received_text_table.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace quillbar::testing {
namespace {

const nlohmann::json& table() {
  // A throw in here leaves the static unset, so the next call would read the file again.
  static const nlohmann::json kTable = [] {
    std::ifstream file(QUILLBAR_RECEIVED_TEXT_TABLE);
    if (!file) throw std::runtime_error("cannot read " QUILLBAR_RECEIVED_TEXT_TABLE);
    return nlohmann::json::parse(file);
  }();
  return kTable;
}

// A string, or a list of pieces: strings, or [string, times].
std::string textOf(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  std::string text;
  for (const nlohmann::json& piece : value) {
    if (piece.is_string()) {
      text += piece.get<std::string>();
      continue;
    }
    const auto repeated = piece.at(0).get<std::string>();
    // The piece ["ab", 3] adds "ababab", and a count of 0 adds nothing.
    for (auto times = piece.at(1).get<std::size_t>(); times > 0; --times) text += repeated;
  }
  return text;
}

}  // namespace

const std::vector<ReceivedTextRow>& receivedTextRows() {
  static const std::vector<ReceivedTextRow> kRows = [] {
    std::vector<ReceivedTextRow> rows;
    for (const nlohmann::json& row : table().at("rows")) {
      rows.push_back({row.at("description").get<std::string>(), textOf(row.at("received")), textOf(row.at("shown"))});
    }
    return rows;
  }();
  return kRows;
}

std::size_t widgetMaxTextCharacters() { return table().at("widgetMaxTextCharacters").get<std::size_t>(); }

}  // namespace quillbar::testing
