/*
 * Threads add to a shared count under lock_, and the count that reaches the threshold puts a
 * one-shot check on the default main context. That check either schedules its successor or zeroes
 * the count and trims, so one check at most is pending.
 */
#include "platform/linux/heap_trim.h"

#include <malloc.h>

#include <algorithm>

namespace quillbar::platform::linux_desktop {
namespace {

constexpr gint64 kMicrosecondsPerMillisecond = 1000;

}  // namespace

HeapTrim& HeapTrim::ofProcess() {
  // Never destroyed: GDBus's thread may still count as the process exits.
  static HeapTrim* const trim = new HeapTrim;
  return *trim;
}

void HeapTrim::countFreed(std::size_t bytes) {
  const gint64 now = g_get_monotonic_time();
  std::lock_guard<std::mutex> locked(lock_);
  freedSinceTrim_ += bytes;
  lastFreed_ = now;
  // While a check is pending, further frees only move lastFreed_, which the check reads when it
  // runs.
  if (freedSinceTrim_ < kWorthTrimmingBytes || checkScheduled_) return;
  burstBegan_ = now;
  scheduleCheck(now);
}

void HeapTrim::scheduleCheck(gint64 now) {
  checkScheduled_ = true;
  const gint64 quietAt = lastFreed_ + kQuietMilliseconds * kMicrosecondsPerMillisecond;
  const gint64 latestAt = burstBegan_ + kLatestMilliseconds * kMicrosecondsPerMillisecond;
  // With a burst begun at 0 ms and last fed at 1900, quiet would come at 2100 but the limit is
  // 2000, so the wait is 100 ms.
  const gint64 dueIn = std::max<gint64>(0, std::min(quietAt, latestAt) - now);
  GSource* check = g_timeout_source_new(static_cast<guint>(dueIn / kMicrosecondsPerMillisecond));
  // After the calls, the timers and the fetch.
  g_source_set_priority(check, G_PRIORITY_LOW);
  g_source_set_callback(check, &HeapTrim::onCheckDue, this, nullptr);
  g_source_attach(check, g_main_context_default());
  g_source_unref(check);
}

gboolean HeapTrim::onCheckDue(gpointer trim) {
  auto* self = static_cast<HeapTrim*>(trim);
  {
    std::lock_guard<std::mutex> locked(self->lock_);
    self->checkScheduled_ = false;
    const gint64 now = g_get_monotonic_time();
    const bool quiet = now - self->lastFreed_ >= kQuietMilliseconds * kMicrosecondsPerMillisecond;
    const bool late = now - self->burstBegan_ >= kLatestMilliseconds * kMicrosecondsPerMillisecond;
    if (!quiet && !late) {
      // Still under the lock, as scheduleCheck requires.
      self->scheduleCheck(now);
      return G_SOURCE_REMOVE;
    }
    self->freedSinceTrim_ = 0;
  }
  // Outside the lock, so threads calling countFreed need not wait for the trim.
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

}  // namespace quillbar::platform::linux_desktop
