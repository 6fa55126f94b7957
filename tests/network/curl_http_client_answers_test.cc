// What the client makes of each answer the ticker service can give.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "network/curl_client_test.h"

namespace quillbar::testing {
namespace {

using platform::JsonOutcome;

struct AnswerCase {
  const char* scenario;
  // Checks a decoded body; null when the outcome must be none.
  std::function<void(const nlohmann::json&)> checkDecoded;
};

void isGoodTicker(const nlohmann::json& body, const char* price) {
  ASSERT_TRUE(body.is_array());
  ASSERT_EQ(body.size(), 1u);
  EXPECT_EQ(body[0]["id"], "quillar");
  EXPECT_EQ(body[0]["symbol"], "QLR");
  EXPECT_EQ(body[0]["price_usd"], price);
}

const AnswerCase kAnswerCases[] = {
    {"good", [](const nlohmann::json& body) { isGoodTicker(body, "3.42"); }},
    {"good-2", [](const nlohmann::json& body) { isGoodTicker(body, "4.56"); }},
    // The status is not looked at: a JSON body of an error status decodes.
    {"http-500-good", [](const nlohmann::json& body) { isGoodTicker(body, "3.42"); }},
    {"gzip-good", [](const nlohmann::json& body) { isGoodTicker(body, "3.42"); }},
    {"redirect-to-https", [](const nlohmann::json& body) { isGoodTicker(body, "3.42"); }},
    {"json-object",
     [](const nlohmann::json& body) { EXPECT_EQ(body, nlohmann::json::parse(R"({"error": "id not found"})")); }},
    {"empty-array", [](const nlohmann::json& body) { EXPECT_EQ(body, nlohmann::json::array()); }},
    {"rank-number-cap-null",
     [](const nlohmann::json& body) {
       EXPECT_EQ(body[0]["rank"], 7);
       EXPECT_TRUE(body[0]["market_cap_usd"].is_null());
     }},
    {"odd-name",
     [](const nlohmann::json& body) { EXPECT_EQ(body[0]["name"], "Quil_lar \u05e9\u05dc\u05d5\u05dd \U0001F680"); }},
    // 500 kB: well under the cap, which must not cut it.
    {"huge-name", [](const nlohmann::json& body) { EXPECT_EQ(body[0]["name"].get<std::string>().size(), 500'000u); }},
    {"deep-nesting", [](const nlohmann::json& body) { EXPECT_TRUE(body.is_array()); }},
    {"html-error", nullptr},
    {"truncated-json", nullptr},
    {"invalid-utf8", nullptr},
    {"reset-mid-body", nullptr},
    // Over 1 MiB: said by Content-Length, found while chunks arrive, and
    // found while a small gzip body is decoded.
    {"huge-body", nullptr},
    {"huge-body-chunked", nullptr},
    {"gzip-huge", nullptr},
};

TEST_F(CurlClientTest, EachAnswerGivesTheDecodedBodyOrNone) {
  TickerFixtureProcess& fixture = startFixture();
  // One client for all: a transfer that failed must not spoil the next.
  Client client(testOptions());
  for (const AnswerCase& answer : kAnswerCases) {
    SCOPED_TRACE(answer.scenario);
    fixture.setScenario(answer.scenario);
    JsonOutcome outcome = fetch(client, fixture.url());
    if (answer.checkDecoded == nullptr) {
      EXPECT_FALSE(outcome.has_value());
    } else if (!outcome.has_value()) {
      ADD_FAILURE() << "no decoded body";
    } else {
      answer.checkDecoded(*outcome);
    }
  }
}

TEST_F(CurlClientTest, RedirectsAreFollowedFiveTimesAtMost) {
  TickerFixtureProcess& fixture = startFixture();
  fixture.setScenario("redirect-chain-5");
  EXPECT_TRUE(fetch(fixture.url()).has_value());
  fixture.setScenario("redirect-chain-6");
  EXPECT_FALSE(fetch(fixture.url()).has_value());
  // Five followed the first time, five again before giving up.
  EXPECT_EQ(fixture.requests().size(), 12u);
}

TEST_F(CurlClientTest, ARefusedConnectionGivesNone) {
  // Nothing listens on port 1 in the test's own network namespace.
  EXPECT_FALSE(fetch("https://127.0.0.1:1/v1/ticker/quillar/").has_value());
}

}  // namespace
}  // namespace quillbar::testing
