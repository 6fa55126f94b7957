#include "logic_soak_answers.h"

#include <array>

#include "data/ticker_bodies.h"

namespace quillbar::bench {
namespace {

using testing::kGoodBody;
using testing::kLaterBody;

// As the fixture's deep-nesting answer: 100,000 arrays, one inside another.
std::string deeplyNestedArrays() { return std::string(100'000, '[') + std::string(100'000, ']'); }

// Good, failing and wrongly shaped by turns; the cycle starts good so that
// the price shows and only the long timer fetches from then on.
const std::array<std::optional<std::string>, 14> kCycle{
    kGoodBody,  std::nullopt,
    kLaterBody, std::string(R"({"error": "id not found"})"),
    kGoodBody,  std::string("<html><body><h1>502 Bad Gateway</h1></body></html>"),
    kLaterBody, std::string("[]"),
    kGoodBody,  kGoodBody.substr(0, kGoodBody.size() / 2),
    kLaterBody, std::string(R"([1, "two", null])"),
    kGoodBody,  deeplyNestedArrays(),
};

}  // namespace

const std::optional<std::string>& logicSoakAnswer(std::size_t update) { return kCycle[update % kCycle.size()]; }

}  // namespace quillbar::bench
