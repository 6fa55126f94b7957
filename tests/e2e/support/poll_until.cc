/*
 * Runs a repeating timer around runMainLoopUntil, so the loop wakes even without other events.
 */
#include "e2e/support/poll_until.h"

#include <glib.h>

#include "panel/run_main_loop_until.h"

namespace quillbar::testing {
namespace {

constexpr guint kPollIntervalMilliseconds = 20;

// Returning G_SOURCE_CONTINUE keeps the ticker's id valid for g_source_remove.
gboolean wakeUp(gpointer) { return G_SOURCE_CONTINUE; }

}  // namespace

bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  guint ticker = g_timeout_add(kPollIntervalMilliseconds, wakeUp, nullptr);
  bool held = runMainLoopUntil(condition, timeout);
  g_source_remove(ticker);
  return held;
}

}  // namespace quillbar::testing
