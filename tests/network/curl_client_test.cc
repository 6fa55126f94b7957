#include "network/curl_client_test.h"

#include <glib.h>

#include <chrono>
#include <stdexcept>

#include "support/private_network.h"
#include "support/run_main_loop_until.h"
#include "support/test_certificates.h"

namespace quillbar::testing {
namespace {

// Longer than testOptions' total time-out: a client that never completes
// fails here rather than hanging.
constexpr std::chrono::seconds kFetchLimit{15};

}  // namespace

void CurlClientTest::SetUp() {
  if (!PrivateNetwork::unavailableReason().empty()) {
    GTEST_SKIP() << "no private network namespace: " << PrivateNetwork::unavailableReason();
  }
}

TickerFixtureProcess& CurlClientTest::startFixture(TickerFixtureProcess::Settings settings) {
  auto& fixture = *fixtures_.emplace_back(std::make_unique<TickerFixtureProcess>(std::move(settings)));
  if (!fixture.waitUntilListening()) throw std::runtime_error("the ticker fixture did not start");
  return fixture;
}

CurlClientTest::Options CurlClientTest::testOptions() {
  Options options;
  options.trustStore = platform::linux_desktop::TrustStore{{}, TestCertificates::shared().caStore()};
  options.connectTimeout = std::chrono::seconds(5);
  options.totalTimeout = std::chrono::seconds(10);
  return options;
}

platform::JsonOutcome CurlClientTest::fetch(platform::HttpClient& client, const std::string& url) {
  struct Result {
    int completions = 0;
    platform::JsonOutcome outcome;
  };
  // Shared with the completion, which may outlive this call after a time-out.
  auto result = std::make_shared<Result>();
  client.requestJson(url, [result](platform::JsonOutcome outcome) {
    ++result->completions;
    result->outcome = std::move(outcome);
  });
  EXPECT_EQ(result->completions, 0) << "the completion ran inside requestJson";
  EXPECT_TRUE(runMainLoopUntil([&] { return result->completions > 0; }, kFetchLimit)) << "no completion";
  // Whatever else is due now would show a second completion.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(result->completions, 1);
  // Moved, not copied: copying a deeply nested value recurses once per level.
  return std::move(result->outcome);
}

platform::JsonOutcome CurlClientTest::fetch(const std::string& url) {
  Client client(testOptions());
  return fetch(client, url);
}

}  // namespace quillbar::testing
