// Times quillbar from exec to its price on the session bus: starts the
// program RUNS times, one at a time, and for each run takes the time from
// just before posix_spawn to the first XAyatanaNewLabel that starts with
// PREFIX (the price label), and to its first label of all (the waiting
// text). Ends each run with SIGTERM before the next. Run it where the
// session bus and the ticker service are the ones to measure against
// (scripts/in-fixture-namespace.sh).
//
// Usage: quillbar-bench-price-latency RUNS PREFIX PROGRAM [ARG...]
// Prints one line per run, then min, median and max, in milliseconds.

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

void printSummary(const char* what, std::vector<double> values) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  const std::size_t count = values.size();
  const double median = count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
  std::printf("%s over %zu runs: min %.1f ms, median %.1f ms, max %.1f ms\n", what, count, values.front(), median,
              values.back());
}

}  // namespace

int main(int argumentCount, char** arguments) {
  if (argumentCount < 4) {
    std::fprintf(stderr, "usage: %s RUNS PREFIX PROGRAM [ARG...]\n", arguments[0]);
    return 2;
  }
  const int runs = std::atoi(arguments[1]);
  const std::string prefix = arguments[2];
  char** program = arguments + 3;

  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "price latency: no session bus: %s\n", error->message);
    return 1;
  }
  quillbar::bench::LabelWatch watch(bus);
  std::vector<double> toFirstLabel;
  std::vector<double> toPrice;
  int failures = 0;
  for (int run = 1; run <= runs; ++run) {
    watch.clear();
    const std::int64_t start = g_get_monotonic_time();
    pid_t child = 0;
    if (posix_spawn(&child, program[0], nullptr, nullptr, program, environ) != 0) {
      std::perror("price latency: posix_spawn");
      return 1;
    }
    const std::int64_t price = watch.waitForLabel(prefix, start + kRunDeadlineMicroseconds);
    endChild(child);
    if (price < 0) {
      std::printf("run %d: no label starting \"%s\" within %.0f s\n", run, prefix.c_str(),
                  milliseconds(kRunDeadlineMicroseconds) / 1000);
      ++failures;
      continue;
    }
    const double first = milliseconds(watch.labels().front().receivedAt - start);
    toFirstLabel.push_back(first);
    toPrice.push_back(milliseconds(price - start));
    std::printf("run %d: first label %.1f ms, price %.1f ms\n", run, first, toPrice.back());
    std::fflush(stdout);
  }
  printSummary("exec to first label", toFirstLabel);
  printSummary("exec to price label", toPrice);
  g_object_unref(bus);
  return failures == 0 ? 0 : 1;
}
