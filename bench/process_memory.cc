#include "process_memory.h"

#include <malloc.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

namespace quillbar::bench {
namespace {

// A "Name: value kB" line of /proc/self/smaps_rollup, which sums the page
// tables (the kernel's quick RSS counters lag by a few pages per thread).
std::size_t rollupKib(const std::string& name) {
  std::ifstream rollup("/proc/self/smaps_rollup");
  const std::string label = name + ":";
  for (std::string line; std::getline(rollup, line);) {
    if (line.compare(0, label.size(), label) == 0) return std::stoul(line.substr(label.size()));
  }
  return 0;
}

}  // namespace

ProcessMemory readProcessMemory() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const struct mallinfo2 heap = mallinfo2();
  return {static_cast<std::size_t>(usage.ru_maxrss), rollupKib("Rss"), rollupKib("Anonymous"),
          (heap.uordblks + heap.hblkhd) / 1024, (heap.arena + heap.hblkhd) / 1024};
}

}  // namespace quillbar::bench
