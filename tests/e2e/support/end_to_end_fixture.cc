/*
 * Runs quillbar as a child process on the test's private bus and polls what it shows and what it
 * fetches. startWith brings up the ticker fixture first, so that something listens before quillbar
 * makes a request, then goes on as startWithoutFixture does. Programs are started through launch,
 * which builds their environment, and quillbar's process id goes to PanelClient, which finds the
 * item by it. The waiting helpers poll with the main loop running, which ChildProcess needs to
 * read its lines.
 */
#include "e2e/support/end_to_end_fixture.h"

#include <algorithm>

#include "e2e/support/api_host_on_loopback.h"

namespace quillbar::testing {

using namespace std::chrono_literals;

std::vector<std::string> complaints(const ChildProcess& process) {
  std::vector<std::string> lines = process.errorTexts();
  // Searching backwards from position 0 can match at the start alone, so a line with this text
  // further in is kept.
  std::erase_if(lines, [](const std::string& line) { return line.rfind("quillbar: not confined: ", 0) == 0; });
  return lines;
}

std::vector<std::string> firstLines(std::vector<std::string> lines, std::size_t count) {
  // Without the minimum, resize would pad a short list with empty strings: 2 lines and a count of
  // 5 stay 2 lines.
  lines.resize(std::min(lines.size(), count));
  return lines;
}

// GoogleTest runs this after a failed assertion in the test body too.
void EndToEndFixture::TearDown() { setDefaultRoute(true); }

void EndToEndFixture::startFixture(const std::string& scenario, const std::string& certificate) {
  // Port 443 of this test's own loopback: the URL quillbar was built with.
  fixture = std::make_unique<TickerFixtureProcess>(
      TickerFixtureProcess::Settings{.certificate = certificate, .scenario = scenario, .port = 443});
  ASSERT_TRUE(fixture->waitUntilListening()) << "the ticker fixture did not start";
}

void EndToEndFixture::startQuillbar(const std::string& busAddress, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{executable};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  quillbar = launch(argv, busAddress);
}

std::unique_ptr<ChildProcess> EndToEndFixture::launch(const std::vector<std::string>& argv) const {
  return launch(argv, bus->address());
}

std::unique_ptr<ChildProcess> EndToEndFixture::launch(const std::vector<std::string>& argv,
                                                      const std::string& busAddress) const {
  const std::string home = bus->directory().string();
  std::vector<std::string> variables{"DBUS_SESSION_BUS_ADDRESS=" + busAddress,
                                     "HOME=" + home,
                                     "XDG_RUNTIME_DIR=" + home,
                                     "LANG=en_US.UTF-8",
                                     "TZ=UTC",
                                     "LC_ALL=",
                                     "DISPLAY="};
  variables.insert(variables.end(), environment.begin(), environment.end());
  return std::make_unique<ChildProcess>(argv, variables);
}

void EndToEndFixture::startWithoutFixture() {
  startQuillbar(bus->address());
  panel = std::make_unique<PanelClient>(bus->address(), quillbar->pid());
  // Any label ends the wait, whatever its text; each attempt is kept to 200 ms so that a slow
  // answer cannot use up the 5 s.
  ASSERT_TRUE(pollWithMainLoop([this] { return panel->label(200ms).has_value(); }, 5s)) << "no item on the bus";
}

void EndToEndFixture::startWith(const std::string& scenario, const std::string& certificate) {
  startFixture(scenario, certificate);
  startWithoutFixture();
}

bool EndToEndFixture::labelBecomes(const std::string& expected, std::chrono::milliseconds timeout) {
  // An absent label compares unequal to every string, so an item that does not answer counts as
  // not there yet.
  return pollWithMainLoop([&] { return panel->label() == expected; }, timeout);
}

bool EndToEndFixture::requestsReach(std::size_t count, std::chrono::milliseconds timeout) {
  return pollWithMainLoop([&] { return tickerRequestCount() >= count; }, timeout);
}

// Reads through fixture, so startFixture must have run before requests are counted.
std::vector<std::chrono::steady_clock::time_point> EndToEndFixture::tickerRequestArrivals() {
  return fixture->arrivalsOf("/v1/ticker/quillar/");
}

}  // namespace quillbar::testing
