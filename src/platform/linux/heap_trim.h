#pragma once

#include <glib.h>

#include <cstddef>
#include <mutex>

namespace quillbar::platform::linux_desktop {

// When quillbar gives freed memory back to the system: once a burst of work
// that freed at least kWorthTrimmingBytes has ended, kQuietMilliseconds after
// the last of it, or kLatestMilliseconds after the burst began should it go
// on. malloc keeps what a burst freed (a fetch's buffers, the values of a
// bus message, which GDBus parses on its own thread) for the process unless
// asked to give it back, while a small call or a panel that reads the label
// every few seconds frees too little to be worth a trim. The trim runs on
// the default main context, the loop quillbar runs.
class HeapTrim {
 public:
  static constexpr std::size_t kWorthTrimmingBytes = 1 << 20;
  static constexpr gint64 kQuietMilliseconds = 200;
  static constexpr gint64 kLatestMilliseconds = 2000;

  // The one policy for the process, since the heap is the process's.
  static HeapTrim& ofProcess();

  // From any thread: work that freed, or is about to free, about this much.
  void countFreed(std::size_t bytes);
  // From any thread: a burst worth a trim has ended, whatever it counted;
  // the trim follows the quiet spell.
  void requestTrim() { countFreed(kWorthTrimmingBytes); }

 private:
  HeapTrim() = default;
  static gboolean onCheckDue(gpointer trim);
  // Under the lock: the check after the next quiet spell.
  void scheduleCheck(gint64 now);

  std::mutex lock_;
  std::size_t freedSinceTrim_ = 0;
  gint64 burstBegan_ = 0;
  gint64 lastFreed_ = 0;
  bool checkScheduled_ = false;
};

}  // namespace quillbar::platform::linux_desktop
