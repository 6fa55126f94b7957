#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/network/curl_http_client.h"
#include "support/ticker_fixture_process.h"

namespace quillbar::testing {

// Runs inside the private network with a fixture of its own: every test
// starts the ticker fixtures it needs and talks to them through a real
// CurlHttpClient on the real GLib main loop.
class CurlClientTest : public ::testing::Test {
 protected:
  using Client = platform::linux_desktop::CurlHttpClient;
  using Options = platform::linux_desktop::CurlHttpClientOptions;

  void SetUp() override;

  // A fixture that already listens; throws when it does not start.
  TickerFixtureProcess& startFixture(TickerFixtureProcess::Settings settings = {});

  // The production options, but trusting the test CA alone, and time-outs
  // short enough to fail a test well before its main-loop limit.
  static Options testOptions();

  // One request run to its completion on the main loop. Fails the test
  // unless the completion ran exactly once, and not inside requestJson.
  static platform::JsonOutcome fetch(platform::HttpClient& client, const std::string& url);
  // The same through a new client with testOptions().
  static platform::JsonOutcome fetch(const std::string& url);

 private:
  std::vector<std::unique_ptr<TickerFixtureProcess>> fixtures_;
};

}  // namespace quillbar::testing
