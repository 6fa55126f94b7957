/*
 * Checks whether decodeJson returns a value for a given body, without looking at what was decoded.
 * Rows that expect true include bare scalars, not just objects and arrays.
 */
#include "platform/json_decoding.h"

#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace quillbar::testing {
namespace {

struct BodyCase {
  const char* description;
  std::string body;
  bool isJson;
};

class DecodeJson : public ::testing::TestWithParam<BodyCase> {};

TEST_P(DecodeJson, TellsJsonFromTheRest) {
  EXPECT_EQ(platform::decodeJson(GetParam().body).has_value(), GetParam().isJson) << GetParam().description;
}

// The bytes 0xff and 0xfe never occur in UTF-8, so that row must fail although its brackets and
// quotes balance. The deep row is valid JSON with 100000 nested arrays, which a decoder using one
// stack frame per level might not survive.
INSTANTIATE_TEST_SUITE_P(
    Bodies, DecodeJson,
    ::testing::Values(BodyCase{"an array of objects", R"([{"name":"Quillar"}])", true},
                      BodyCase{"an object", R"({"error":"id not found"})", true}, BodyCase{"a bare number", "42", true},
                      BodyCase{"a bare string", R"("quillar")", true},
                      BodyCase{"an HTML page", "<html><body>502</body></html>", false},
                      BodyCase{"an empty body", "", false}, BodyCase{"truncated", R"([{"name":"Quil)", false},
                      BodyCase{"invalid UTF-8 in a string", "[{\"name\":\"Quil\xff\xfelar\"}]", false},
                      BodyCase{"trailing garbage", "[] []", false},
                      BodyCase{"deep nesting", std::string(100000, '[') + std::string(100000, ']'), true}),
    DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
