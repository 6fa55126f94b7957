/*
 * Drives the default GLib main context until a condition holds or a timer fires. The other two
 * functions build on runMainLoopUntil(): one passes a condition that never holds, the other
 * alternates its check with such fixed runs.
 */
#include "support/run_main_loop_until.h"

#include <glib.h>

#include <chrono>

namespace quillbar::testing {
namespace {

gboolean markTimedOut(gpointer timedOut) {
  *static_cast<bool*>(timedOut) = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  bool timedOut = false;
  // The timer also wakes the blocking iteration below, so a wait without other events still ends.
  guint timer = g_timeout_add(static_cast<guint>(timeout.count()), markTimedOut, &timedOut);
  while (!done() && !timedOut) g_main_context_iteration(nullptr, TRUE);
  // A timer that fired has already removed itself; one that did not must go, because it points to
  // a local variable.
  if (!timedOut) g_source_remove(timer);
  // Asked again, so a condition met in the same iteration as the time-out still counts.
  return done();
}

bool pollWithMainLoop(const std::function<bool()>& check, std::chrono::milliseconds timeout,
                      std::chrono::milliseconds interval) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!check()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    runMainLoopFor(interval);
  }
  return true;
}

void runMainLoopFor(std::chrono::milliseconds duration) {
  runMainLoopUntil([] { return false; }, duration);
}

}  // namespace quillbar::testing
