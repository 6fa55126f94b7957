/*
 * Runs a Python script as a child process and turns its standard output into lines with arrival
 * times. The constructor writes the scenario file, forks and attaches the pipe to the GLib main
 * loop; after that the loop callback and the query methods all go through readOutput(). The port
 * comes from the child's own output, so waitUntilListening() has to succeed before port() or url()
 * is useful. The scenario file carries instructions the other way, to the running child.
 */
#include "support/ticker_fixture_process.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>

#include "support/run_main_loop_until.h"
#include "support/test_certificates.h"

namespace quillbar::testing {
namespace {

constexpr std::chrono::seconds kStartLimit{10};
constexpr std::string_view kRequestPrefix = "request ";
constexpr std::string_view kHeaderPrefix = "header ";

// A text shorter than the prefix yields a shorter piece and compares unequal, so no length check
// is needed.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::filesystem::path makeScenarioFile() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillbar-scenario-XXXXXX").string();
  // mkstemp() creates the file and writes its name into pattern. The descriptor is not needed,
  // since setScenario() replaces the file by name.
  int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) throw std::runtime_error("cannot make a scenario file");
  close(descriptor);
  return pattern;
}

}  // namespace

TickerFixtureProcess::TickerFixtureProcess(Settings settings)
    : settings_(std::move(settings)), scenarioFile_(makeScenarioFile()) {
  // Written before the fork, so the child finds a scenario from its first moment.
  setScenario(settings_.scenario);
  const TestCertificates& certificates = TestCertificates::shared();
  std::vector<std::string> arguments = {"/usr/bin/python3",
                                        QUILLBAR_FIXTURE_DIRECTORY "/ticker_fixture.py",
                                        "--port",
                                        std::to_string(settings_.port),
                                        "--cert",
                                        certificates.certificate(settings_.certificate).string(),
                                        "--key",
                                        certificates.key(settings_.certificate).string(),
                                        "--scenario-file",
                                        scenarioFile_.string(),
                                        "--address",
                                        settings_.address};
  if (settings_.logHeaders) arguments.emplace_back("--log-headers");
  // The pointers lead into the strings of arguments, so they are collected after the last one is
  // added; growth of that vector could move them. It is also done before the fork, because
  // allocating is not allowed in the child.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int pipeEnds[2];
  // Close-on-exec keeps both ends out of programs started elsewhere; the copy that dup2() makes
  // for the child's standard output lacks the flag and survives exec.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  child_ = fork();
  if (child_ == 0) {
    // Only async-signal-safe calls until exec.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(pipeEnds[1], STDOUT_FILENO);
    execv(argv[0], argv.data());
    // _exit() skips the exit handlers and stream buffers copied from the parent. The pipe then
    // closes, which the parent sees as the end of the output.
    _exit(127);
  }
  // While this process held a write end, read() would never report the end of the output.
  close(pipeEnds[1]);
  output_ = pipeEnds[0];
  if (child_ < 0) throw std::runtime_error("fork failed");
  // readOutput() reads until nothing is left, so a blocking descriptor would stall the main loop
  // there.
  fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
  outputWatch_ = platform::linux_desktop::attachSource(
      g_unix_fd_source_new(output_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP)), nullptr,
      G_SOURCE_FUNC(&TickerFixtureProcess::onOutput), this);
}

TickerFixtureProcess::~TickerFixtureProcess() {
  // The callback uses this object and its descriptor, so the watch goes before either does.
  outputWatch_.reset();
  if (child_ > 0) {
    kill(child_, SIGTERM);
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (output_ >= 0) close(output_);
  std::error_code ignored;
  std::filesystem::remove(scenarioFile_, ignored);
}

bool TickerFixtureProcess::waitUntilListening() {
  // Also stops when the output ends, so a child that dies at start fails the wait at once instead
  // of after ten seconds.
  runMainLoopUntil([this] { return port_ != 0 || outputEnded_; }, kStartLimit);
  return port_ != 0;
}

void TickerFixtureProcess::setScenario(const std::string& scenario) {
  // The new file lies beside the old one because a rename works only within one file system.
  std::filesystem::path next = scenarioFile_;
  next += ".next";
  std::ofstream(next) << scenario << '\n';
  // A rename replaces the file whole: the fixture never reads half of it.
  std::filesystem::rename(next, scenarioFile_);
}

std::string TickerFixtureProcess::url(const std::string& scheme, const std::string& path) const {
  const bool ipv6 = settings_.address.find(':') != std::string::npos;
  const std::string host = ipv6 ? "[" + settings_.address + "]" : settings_.address;
  return scheme + "://" + host + ":" + std::to_string(port_) + path;
}

std::vector<std::string> TickerFixtureProcess::requests() {
  // Reads the pipe directly, so lines already written count even if the main loop has not run
  // since.
  readOutput();
  std::vector<std::string> found;
  for (const std::string& line : lines_) {
    if (startsWith(line, kRequestPrefix)) found.push_back(line.substr(kRequestPrefix.size()));
  }
  return found;
}

std::vector<std::chrono::steady_clock::time_point> TickerFixtureProcess::arrivalsOf(const std::string& path) {
  readOutput();
  std::vector<std::chrono::steady_clock::time_point> found;
  // The whole line has to match, so "/a" finds neither "/a/b" nor a POST to "/a".
  const std::string request = std::string(kRequestPrefix) + "GET " + path;
  for (std::size_t index = 0; index < lines_.size(); ++index) {
    if (lines_[index] == request) found.push_back(arrivals_[index]);
  }
  return found;
}

std::vector<std::pair<std::string, std::string>> TickerFixtureProcess::headersOfRequest(std::size_t index) {
  readOutput();
  std::vector<std::pair<std::string, std::string>> headers;
  std::size_t requestsSeen = 0;
  for (const std::string& line : lines_) {
    if (startsWith(line, kRequestPrefix)) ++requestsSeen;
    // Header lines belong to the request line before them, and index counts from 0: for index 1,
    // lines are taken while requestsSeen is 2. An index past the last request gives an empty list.
    if (requestsSeen != index + 1 || !startsWith(line, kHeaderPrefix)) continue;
    std::string header = line.substr(kHeaderPrefix.size());
    // Splits at the first ": " only, so a value may contain another one. Without a separator the
    // whole text becomes the name and the value is empty.
    std::size_t colon = header.find(": ");
    headers.emplace_back(header.substr(0, colon), colon == std::string::npos ? "" : header.substr(colon + 2));
  }
  return headers;
}

gboolean TickerFixtureProcess::onOutput(gint, GIOCondition, gpointer self) {
  auto& fixture = *static_cast<TickerFixtureProcess*>(self);
  fixture.readOutput();
  // A pipe at its end stays ready, so keeping the source would make the loop spin.
  return fixture.outputEnded_ ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

void TickerFixtureProcess::readOutput() {
  char buffer[4096];
  while (!outputEnded_) {
    ssize_t received = read(output_, buffer, sizeof(buffer));
    if (received < 0 && errno == EINTR) continue;
    if (received < 0) return;  // nothing more for now
    if (received == 0) {
      outputEnded_ = true;
      return;
    }
    // A read can stop inside a line: "request GE" waits here until "T /a" and a newline arrive,
    // and then one line is stored.
    partialLine_.append(buffer, static_cast<std::size_t>(received));
    for (std::size_t end; (end = partialLine_.find('\n')) != std::string::npos;) {
      std::string line = partialLine_.substr(0, end);
      partialLine_.erase(0, end + 1);
      // "listening " is ten characters long, so "listening 8443" gives 8443. Later lines of this
      // kind leave the port as it is.
      if (port_ == 0 && startsWith(line, "listening ")) port_ = std::stoi(line.substr(10));
      lines_.push_back(std::move(line));
      // Added together with the line, so both vectors share an index. This is the time of reading,
      // so it is close to the real arrival only while the main loop runs.
      arrivals_.push_back(std::chrono::steady_clock::now());
    }
  }
}

}  // namespace quillbar::testing
