#include "logic_soak_answers.h"

#include <array>

namespace quillbar::bench {
namespace {

const std::string kFirstTicker = R"([{
  "id": "quillar", "name": "Quillar", "symbol": "QLR", "rank": "7",
  "price_usd": "3.42", "price_btc": "0.00008123", "24h_volume_usd": "48213377.5",
  "market_cap_usd": "1234567890.0", "available_supply": "360984763.0", "total_supply": "500000000.0",
  "percent_change_1h": "-0.52", "percent_change_24h": "2.17", "percent_change_7d": "-11.03",
  "last_updated": "1514764800"
}])";

const std::string kSecondTicker = R"([{
  "id": "quillar", "name": "Quillar", "symbol": "QLR", "rank": "6",
  "price_usd": "4.56", "price_btc": "0.00010831", "24h_volume_usd": "51877002.1",
  "market_cap_usd": "1646090519.0", "available_supply": "360984763.0", "total_supply": "500000000.0",
  "percent_change_1h": "0.87", "percent_change_24h": "-3.40", "percent_change_7d": "8.76",
  "last_updated": "1514768400"
}])";

// As the fixture's deep-nesting answer: 100,000 arrays, one inside another.
std::string deeplyNestedArrays() { return std::string(100'000, '[') + std::string(100'000, ']'); }

// Good, failing and wrongly shaped by turns; the cycle starts good so that
// the price shows and only the long timer fetches from then on.
const std::array<std::optional<std::string>, 14> kCycle{
    kFirstTicker,  std::nullopt,
    kSecondTicker, std::string(R"({"error": "id not found"})"),
    kFirstTicker,  std::string("<html><body><h1>502 Bad Gateway</h1></body></html>"),
    kSecondTicker, std::string("[]"),
    kFirstTicker,  kFirstTicker.substr(0, kFirstTicker.size() / 2),
    kSecondTicker, std::string(R"([1, "two", null])"),
    kFirstTicker,  deeplyNestedArrays(),
};

}  // namespace

const std::optional<std::string>& logicSoakAnswer(std::size_t update) { return kCycle[update % kCycle.size()]; }

}  // namespace quillbar::bench
