/*
 * Turns the default GLib main context until a condition holds, with a one-shot timeout source as
 * the limit.
 */
#include "network/run_main_loop_until.h"

#include <glib.h>

#include "platform/linux/network/owned_glib_source.h"

namespace quillbar::testing {

using platform::linux_desktop::attachSource;

bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  bool timedOut = false;
  auto deadline = attachSource(
      g_timeout_source_new(static_cast<guint>(limit.count())), nullptr,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut);
  while (!done()) {
    // Tested after done(), so a condition met in the same iteration as the time-out still counts
    // as success.
    if (timedOut) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

void runMainLoopFor(std::chrono::milliseconds duration) {
  runMainLoopUntil([] { return false; }, duration);
}

}  // namespace quillbar::testing
