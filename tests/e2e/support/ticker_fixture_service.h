#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/support/child_process.h"

namespace quillbar::testing {

// The local HTTPS ticker service on 127.0.0.1:443 of the test's namespace,
// answering as the scenario says; it can be switched while it runs.
class TickerFixtureService {
 public:
  // certificateName: "server" (trusted, right names), "wrong-host", "untrusted", "expired".
  explicit TickerFixtureService(const std::string& scenario, const std::string& certificateName = "server");
  TickerFixtureService(const TickerFixtureService&) = delete;
  TickerFixtureService& operator=(const TickerFixtureService&) = delete;
  ~TickerFixtureService();

  void setScenario(const std::string& scenario);
  // Requests for the ticker so far, each with its arrival time.
  std::vector<ChildProcess::Line> tickerRequests() const;
  std::size_t tickerRequestCount() const { return tickerRequests().size(); }

 private:
  std::filesystem::path scenarioFile_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace quillbar::testing
