#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/support/child_process.h"
#include "e2e/support/panel_client.h"
#include "support/private_session_bus.h"
#include "support/run_main_loop_until.h"
#include "support/ticker_fixture_process.h"

namespace quillbar::testing {

inline const std::vector<std::string> kFirstMenu{"Developer: Brannoch", "---", "Quit"};
inline const std::vector<std::string> kFailureLines{"data pull failed", "nil"};

// What quillbar wrote on standard error besides the one line on what the
// kernel did not let it confine, if it could not confine everything.
std::vector<std::string> complaints(const ChildProcess& process);
std::vector<std::string> firstLines(std::vector<std::string> lines, std::size_t count);

// The real quillbar binary on a private session bus, against the local
// fixture, under en_US and UTC.
class EndToEndFixture : public ::testing::Test {
 protected:
  void TearDown() override;

  void startFixture(const std::string& scenario, const std::string& certificate = "server");
  void startQuillbar(const std::string& busAddress, const std::vector<std::string>& arguments = {});
  // A program (quillbar, or one that runs it) in quillbar's environment, on
  // this test's bus.
  std::unique_ptr<ChildProcess> launch(const std::vector<std::string>& argv) const;
  std::unique_ptr<ChildProcess> launch(const std::vector<std::string>& argv, const std::string& busAddress) const;
  // The fixture, then quillbar, with its item up on the bus.
  void startWith(const std::string& scenario, const std::string& certificate = "server");
  // quillbar with its item up, and nothing listening for it.
  void startWithoutFixture();

  bool labelBecomes(const std::string& expected, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  bool requestsReach(std::size_t count, std::chrono::milliseconds timeout);
  std::size_t tickerRequestCount() { return tickerRequestArrivals().size(); }
  std::vector<std::chrono::steady_clock::time_point> tickerRequestArrivals();

  // The binary startQuillbar runs; QUILLBAR_FAST_SCHEDULE_EXECUTABLE fetches
  // every 7 s instead of every 300 s.
  std::string executable = QUILLBAR_EXECUTABLE;
  // Given to what launch() starts after its own variables: NAME=VALUE, or
  // NAME alone to leave it unset.
  std::vector<std::string> environment;
  std::unique_ptr<PrivateSessionBus> bus = std::make_unique<PrivateSessionBus>();
  std::unique_ptr<TickerFixtureProcess> fixture;
  std::unique_ptr<ChildProcess> quillbar;
  std::unique_ptr<PanelClient> panel;
};

}  // namespace quillbar::testing
