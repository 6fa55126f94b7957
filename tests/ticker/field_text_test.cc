/*
 * Checks that fieldText returns a record's member only when it is a JSON string. One record holds
 * a member of each JSON type, and each case looks up one key in it. Numbers are not converted to
 * text, and keys match by exact case.
 */
#include "ticker/ticker_record.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace quillbar::testing {
namespace {

struct FieldCase {
  const char* description;
  const char* key;
  // An empty string is a value and differs from nullopt: the key "empty" expects "", while a
  // missing key or null expects nullopt.
  std::optional<std::string> expected;
};

class FieldTextReads : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTextReads, OnlyStrings) {
  const TickerRecord record = nlohmann::json::parse(R"({
    "text": "3.42", "empty": "", "number": 3.42, "null": null, "bool": true,
    "array": ["3.42"], "object": {"price": "3.42"}, "Name": "upper"
  })");
  EXPECT_EQ(fieldText(record, GetParam().key), GetParam().expected) << GetParam().description;
}

INSTANTIATE_TEST_SUITE_P(
    EveryJsonType, FieldTextReads,
    ::testing::Values(FieldCase{"a string", "text", "3.42"}, FieldCase{"the empty string", "empty", ""},
                      FieldCase{"a number", "number", std::nullopt}, FieldCase{"null", "null", std::nullopt},
                      FieldCase{"a boolean", "bool", std::nullopt}, FieldCase{"an array", "array", std::nullopt},
                      FieldCase{"an object", "object", std::nullopt},
                      FieldCase{"a missing key", "missing", std::nullopt},
                      FieldCase{"the key in another case", "name", std::nullopt},
                      FieldCase{"the key in its own case", "Name", "upper"}),
    DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
