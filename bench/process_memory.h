#pragma once

#include <cstddef>

namespace quillbar::bench {

// This process's memory as the kernel and glibc's malloc count it, in KiB.
struct ProcessMemory {
  std::size_t maxResidentKib;     // getrusage: the high-water mark so far
  std::size_t residentKib;        // smaps_rollup Rss: resident now
  std::size_t anonymousKib;       // smaps_rollup Anonymous
  std::size_t heapInUseKib;       // mallinfo2 uordblks + hblkhd: allocated, not freed
  std::size_t heapFromSystemKib;  // mallinfo2 arena + hblkhd: what malloc holds
};

ProcessMemory readProcessMemory();

}  // namespace quillbar::bench
