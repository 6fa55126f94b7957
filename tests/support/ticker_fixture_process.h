#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/owned_glib_source.h"

namespace quillbar::testing {

// tests/fixture/ticker_fixture.py as a child process with its output read on
// the GLib main loop. Ended (and reaped) when this object goes, and killed by
// the kernel should the test process die first.
class TickerFixtureProcess {
 public:
  struct Settings {
    // A certificate pair of TestCertificates: "server", "expired", ...
    std::string certificate = "server";
    std::string address = "127.0.0.1";
    std::string scenario = "good";
    bool logHeaders = false;
    int port = 0;  // 0: a free one
  };

  explicit TickerFixtureProcess(Settings settings);
  TickerFixtureProcess(const TickerFixtureProcess&) = delete;
  TickerFixtureProcess& operator=(const TickerFixtureProcess&) = delete;
  ~TickerFixtureProcess();

  // Runs the main loop until the fixture listens; false if it never does.
  bool waitUntilListening();
  int port() const { return port_; }

  // Rewrites the scenario file at once, whole: the next request reads it.
  void setScenario(const std::string& scenario);

  // A URL of this fixture: "https://127.0.0.1:PORT/v1/ticker/quillar/".
  std::string url(const std::string& scheme = "https", const std::string& path = "/v1/ticker/quillar/") const;

  // "METHOD PATH" of every request so far, oldest first.
  std::vector<std::string> requests();
  // When each request for the path arrived, oldest first.
  std::vector<std::chrono::steady_clock::time_point> arrivalsOf(const std::string& path);
  // The headers of one request, with --log-headers.
  std::vector<std::pair<std::string, std::string>> headersOfRequest(std::size_t index);

 private:
  static gboolean onOutput(gint descriptor, GIOCondition condition, gpointer self);
  void readOutput();

  Settings settings_;
  std::filesystem::path scenarioFile_;
  pid_t child_ = -1;
  int output_ = -1;
  platform::linux_desktop::OwnedGlibSource outputWatch_;
  std::string partialLine_;
  std::vector<std::string> lines_;
  std::vector<std::chrono::steady_clock::time_point> arrivals_;  // of each line
  bool outputEnded_ = false;
  int port_ = 0;
};

}  // namespace quillbar::testing
