#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace quillbar::testing {

// One row of tests/data/received_texts.json: a text another program may
// send, and the text shown for it. The widget's QML test reads the same rows.
struct ReceivedTextRow {
  std::string description;
  std::string received;
  std::string shown;
};

// gtest prints a row by its description, not its megabyte of text.
inline void PrintTo(const ReceivedTextRow& row, std::ostream* stream) { *stream << row.description; }

// The rows, read once; a table that does not read stops the test program.
const std::vector<ReceivedTextRow>& receivedTextRows();

// The most characters of a label or menu row that the widget shows whole.
std::size_t widgetMaxTextCharacters();

}  // namespace quillbar::testing
