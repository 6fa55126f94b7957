#pragma once

#include <string>
#include <vector>

namespace quillbar::testing {

// An answer as the service gives it: every value a JSON string.
inline const std::string kGoodBody = R"([{
  "id": "quillar", "name": "Quillar", "symbol": "QLR", "rank": "7",
  "price_usd": "3.42", "price_btc": "0.00008123", "24h_volume_usd": "18250000.0",
  "market_cap_usd": "1234567890.0", "available_supply": "360982142.0", "total_supply": "400000000.0",
  "percent_change_1h": "-0.52", "percent_change_24h": "2.17", "percent_change_7d": "-11.03",
  "last_updated": "1514764800"
}])";

// The menu rows that kGoodBody gives, "---" for a separator, under en_US and
// UTC.
inline const std::vector<std::string> kGoodBodyMenuRows{"0.00008123 BTC",
                                                        "---",
                                                        "1h: -0.52%",
                                                        "24h: 2.17%",
                                                        "7d: -11.03%",
                                                        "---",
                                                        "Market Cap: $1,234,567,890.00",
                                                        "Rank: 7",
                                                        "---",
                                                        "Updated: 1/01/2018 00:00 AM",
                                                        "---",
                                                        "Developer: Brannoch",
                                                        "---",
                                                        "Quit"};

// The same coin a little later, to tell a second update from the first.
inline const std::string kLaterBody = R"([{
  "name": "Quillar", "rank": "6", "price_usd": "4.56", "price_btc": "0.00009", "market_cap_usd": "1500000000",
  "percent_change_1h": "0.1", "percent_change_24h": "33.3", "percent_change_7d": "5", "last_updated": "1514851200"
}])";

inline const std::string kHtmlBody = "<html><body><h1>502 Bad Gateway</h1></body></html>";

}  // namespace quillbar::testing
