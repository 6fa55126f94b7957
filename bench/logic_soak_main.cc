// Soaks the logic on the in-memory platform with the real JSON decoding and
// ICU text: 10,000 updates (or the count given), each one answer to the
// request pending at that moment, good, failing and wrongly shaped by turns
// (see logic_soak_answers.cc). Prints this process's memory before the first
// answer and after 1, 10, 100, 1,000 and 10,000 of them.
//
// Usage: quillbar-bench-logic-soak [UPDATES]

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/app_delegate.h"
#include "app/build_config.h"
#include "logic_soak_answers.h"
#include "process_memory.h"
#include "support/memory_platform.h"

namespace {

using quillbar::bench::ProcessMemory;

void printMemory(std::size_t updates, const ProcessMemory& memory) {
  std::printf("%9zu %12zu %12zu %12zu %14zu %14zu\n", updates, memory.maxResidentKib, memory.residentKib,
              memory.anonymousKib, memory.heapInUseKib, memory.heapFromSystemKib);
  std::fflush(stdout);
}

bool isReportedCount(std::size_t updates) {
  for (std::size_t reported = 1; reported <= updates; reported *= 10) {
    if (reported == updates) return true;
  }
  return false;
}

// Moves the manual clock by retry intervals until a request is pending: at
// once while the price has not shown, else when the long timer falls due.
bool waitForRequest(quillbar::testing::MemoryPlatform& memory) {
  const auto maximumSteps =
      static_cast<int>(quillbar::build_config::kFetchIntervalSeconds / quillbar::build_config::kRetryIntervalSeconds) +
      2;
  for (int step = 0; step < maximumSteps && memory.http.pendingCount() == 0; ++step) {
    memory.timers.advance(quillbar::build_config::kRetryIntervalSeconds);
  }
  return memory.http.pendingCount() != 0;
}

}  // namespace

int main(int argumentCount, char** arguments) {
  const std::size_t updates = argumentCount > 1 ? std::strtoul(arguments[1], nullptr, 10) : 10'000;

  quillbar::testing::MemoryPlatform memory;
  auto delegate = quillbar::AppDelegate::create(memory.platform());
  delegate->applicationDidFinishLaunching();

  std::printf("%9s %12s %12s %12s %14s %14s\n", "updates", "max_rss_kib", "rss_kib", "anon_kib", "heap_used_kib",
              "heap_held_kib");
  printMemory(0, quillbar::bench::readProcessMemory());
  for (std::size_t update = 0; update < updates; ++update) {
    if (!waitForRequest(memory)) {
      std::fprintf(stderr, "logic soak: no request after update %zu\n", update);
      return 1;
    }
    memory.http.answerOldest(quillbar::bench::logicSoakAnswer(update));
    // The captured lines are the double's record, not the logic's memory.
    memory.output.lines.clear();
    if (isReportedCount(update + 1) || update + 1 == updates)
      printMemory(update + 1, quillbar::bench::readProcessMemory());
  }
  std::printf("requests %zu, label now \"%s\"\n", memory.http.totalRequests(),
              memory.statusBar.lastItem ? memory.statusBar.lastItem->text().value_or("").c_str() : "");
  return 0;
}
