/*
 * Runs the Python fixture as a child process and steers it through a scenario file. The
 * constructor writes that file, starts the child and runs the main loop until an output line
 * begins with "listening". Requests are later picked out of the same output.
 */
#include "e2e/support/ticker_fixture_service.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "panel/run_main_loop_until.h"
#include "e2e/support/test_namespace.h"

namespace quillbar::testing {

// The scenario file lies beside the certificates directory, so TestNamespace::enter must have run
// before.
TickerFixtureService::TickerFixtureService(const std::string& scenario, const std::string& certificateName)
    : scenarioFile_(TestNamespace::certificates().parent_path() / ("scenario-" + std::to_string(getpid()))) {
  setScenario(scenario);
  const auto& certificates = TestNamespace::certificates();
  process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
      "/usr/bin/python3", (TestNamespace::sourceDirectory() / "tests/fixture/ticker_fixture.py").string(), "--port",
      "443", "--cert", (certificates / (certificateName + ".pem")).string(), "--key",
      (certificates / (certificateName + ".key")).string(), "--scenario-file", scenarioFile_.string()});
  auto listening = [this] {
    for (const auto& line : process_->outputLines()) {
      if (line.text.rfind("listening", 0) == 0) return true;
    }
    return false;
  };
  if (!runMainLoopUntil(listening, std::chrono::seconds(10))) throw std::runtime_error("the ticker fixture did not start");
}

TickerFixtureService::~TickerFixtureService() {
  process_.reset();
  std::filesystem::remove(scenarioFile_);
}

void TickerFixtureService::setScenario(const std::string& scenario) {
  // Written whole and renamed, so the fixture never reads half a name.
  auto partial = scenarioFile_;
  // The same directory means the same file system, which rename needs to replace the file in one
  // step.
  partial += ".partial";
  // The temporary stream closes with this statement, so the text is written out before the rename.
  std::ofstream(partial) << scenario << "\n";
  std::filesystem::rename(partial, scenarioFile_);
}

std::vector<ChildProcess::Line> TickerFixtureService::tickerRequests() const {
  std::vector<ChildProcess::Line> requests;
  for (const auto& line : process_->outputLines()) {
    if (line.text == "request GET /v1/ticker/quillar/") requests.push_back(line);
  }
  return requests;
}

}  // namespace quillbar::testing
