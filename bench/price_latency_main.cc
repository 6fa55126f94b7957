// Times quillbar from exec to its price on the session bus, side by side
// with a yardstick program from exec to its exit: starts them in turn, one
// process at a time, RUNS times each. For quillbar, the time runs from just
// before posix_spawn to the first XAyatanaNewLabel that starts with PREFIX
// (the price label), and to its first label of all (the waiting text); each
// run ends with SIGTERM. For the yardstick (`curl` fetching the same URL),
// to its exit. Run it where the session bus and the ticker service are the
// ones to measure against (scripts/in-fixture-namespace.sh).
//
// When the fixture logs its times (QUILLBAR_FIXTURE_LOG_TIMES=1 in its
// environment, its log in QUILLBAR_FIXTURE_LOG), each run is split at the
// moment the fixture read the request and the moment it wrote the answer.
//
// Usage: quillbar-bench-price-latency RUNS PREFIX PROGRAM [ARG...] [--vs YARDSTICK [ARG...]]
// Prints one line per run, then min, median and max of every figure, in
// milliseconds, and the median of the runs' ratios of price to yardstick.

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "label_watch.h"

extern char** environ;

namespace {

constexpr std::int64_t kRunDeadlineMicroseconds = 20'000'000;
constexpr int kExitWaitSteps = 500;  // 10 ms each, then SIGKILL

double milliseconds(std::int64_t microseconds) { return static_cast<double>(microseconds) / 1000.0; }

void endChild(pid_t child) {
  kill(child, SIGTERM);
  for (int step = 0; step < kExitWaitSteps; ++step) {
    if (waitpid(child, nullptr, WNOHANG) == child) return;
    usleep(10'000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t count = values.size();
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

void printSummary(const std::string& what, std::vector<double> values) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  std::printf("%s over %zu runs: min %.1f ms, median %.1f ms, max %.1f ms\n", what.c_str(), values.size(),
              values.front(), median(values), values.back());
}

pid_t spawn(char** program) {
  pid_t child = 0;
  if (posix_spawn(&child, program[0], nullptr, nullptr, program, environ) != 0) {
    std::perror("price latency: posix_spawn");
    std::exit(1);
  }
  return child;
}

// The fixture's last "timing WHAT MICROS" at or after `since`.
std::optional<std::int64_t> fixtureTime(const std::string& what, std::int64_t since) {
  const char* log = std::getenv("QUILLBAR_FIXTURE_LOG");
  if (log == nullptr) return std::nullopt;
  std::ifstream lines(log);
  const std::string prefix = "timing " + what + " ";
  std::optional<std::int64_t> found;
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    const std::int64_t at = std::strtoll(line.c_str() + prefix.size(), nullptr, 10);
    if (at >= since) found = at;
  }
  return found;
}

// One program's figures, run after run, by name.
struct Figures {
  std::map<std::string, std::vector<double>> byName;
  std::vector<std::string> order;

  void add(const std::string& name, double value) {
    if (!byName.count(name)) order.push_back(name);
    byName[name].push_back(value);
  }
  void print(const std::string& program) const {
    for (const std::string& name : order) printSummary(program + " " + name, byName.at(name));
  }
};

// Adds exec → request and request → answer, and answer → `end` as `endName`.
void addSplit(Figures& figures, std::int64_t start, std::int64_t end, const std::string& endName) {
  const auto request = fixtureTime("request", start);
  const auto answered = fixtureTime("answered", start);
  if (!request || !answered || *answered > end) return;
  figures.add("exec to request read", milliseconds(*request - start));
  figures.add("request read to answer written", milliseconds(*answered - *request));
  figures.add("answer written to " + endName, milliseconds(end - *answered));
}

}  // namespace

int main(int argumentCount, char** arguments) {
  if (argumentCount < 4) {
    std::fprintf(stderr, "usage: %s RUNS PREFIX PROGRAM [ARG...] [--vs YARDSTICK [ARG...]]\n", arguments[0]);
    return 2;
  }
  const int runs = std::atoi(arguments[1]);
  const std::string prefix = arguments[2];
  char** program = arguments + 3;
  char** yardstick = nullptr;
  for (char** argument = program; *argument != nullptr; ++argument) {
    if (std::strcmp(*argument, "--vs") == 0) {
      *argument = nullptr;
      yardstick = argument + 1;
      break;
    }
  }

  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "price latency: no session bus: %s\n", error->message);
    return 1;
  }
  quillbar::bench::LabelWatch watch(bus);
  Figures quillbar;
  Figures other;
  std::vector<double> ratios;
  int failures = 0;
  for (int run = 1; run <= runs; ++run) {
    watch.clear();
    const std::int64_t start = g_get_monotonic_time();
    pid_t child = spawn(program);
    const std::int64_t price = watch.waitForLabel(prefix, start + kRunDeadlineMicroseconds);
    endChild(child);
    if (price < 0) {
      std::printf("run %d: no label starting \"%s\" within %.0f s\n", run, prefix.c_str(),
                  milliseconds(kRunDeadlineMicroseconds) / 1000);
      ++failures;
      continue;
    }
    quillbar.add("exec to first label", milliseconds(watch.labels().front().receivedAt - start));
    quillbar.add("exec to price label", milliseconds(price - start));
    addSplit(quillbar, start, price, "price label");
    std::printf("run %d: first label %.1f ms, price %.1f ms", run, quillbar.byName["exec to first label"].back(),
                quillbar.byName["exec to price label"].back());

    if (yardstick != nullptr) {
      const std::int64_t yardstickStart = g_get_monotonic_time();
      pid_t measured = spawn(yardstick);
      waitpid(measured, nullptr, 0);
      const std::int64_t exited = g_get_monotonic_time();
      other.add("exec to exit", milliseconds(exited - yardstickStart));
      addSplit(other, yardstickStart, exited, "exit");
      ratios.push_back(quillbar.byName["exec to price label"].back() / other.byName["exec to exit"].back());
      std::printf("; %s exit %.1f ms", yardstick[0], other.byName["exec to exit"].back());
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  quillbar.print("quillbar");
  if (yardstick != nullptr) {
    other.print(yardstick[0]);
    if (!ratios.empty()) {
      std::sort(ratios.begin(), ratios.end());
      std::printf("price / %s exit, run by run: min %.3f, median %.3f, max %.3f\n", yardstick[0], ratios.front(),
                  median(ratios), ratios.back());
    }
  }
  g_object_unref(bus);
  return failures == 0 ? 0 : 1;
}
