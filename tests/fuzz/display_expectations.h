#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "display/ticker_display.h"
#include "support/memory_platform.h"

// What the status item must show, checked against the received record
// rather than against the display's code. A failed check aborts, which
// libFuzzer records as a crash with its input.
namespace quillbar::fuzzing {

[[noreturn]] void fail(const std::string& what);

// Before any good answer: the waiting text, and the three closing rows
// alone, none of the seven detail entries in any menu.
void expectWaiting(const testing::MemoryStatusItem& item, const DetailEntries& entries);

// After a good answer whose first object is the record: "name: price", and
// the fourteen rows with the detail entries in place, each figure either
// the record's text as the display shows received texts (the name too),
// written as money or as a date, or "???" where no text was received or the
// text is no finite number.
void expectShowing(const testing::MemoryStatusItem& item, const DetailEntries& entries, const nlohmann::json& record);

}  // namespace quillbar::fuzzing
