#include "platform/linux/glib_timers.h"

#include <cmath>

namespace quillbar::platform::linux_desktop {
namespace {

gboolean fire(gpointer data) {
  static_cast<const std::function<void()>*>(data)->operator()();
  return G_SOURCE_CONTINUE;
}

}  // namespace

GlibTimers::~GlibTimers() {
  for (const auto& timer : timers_) g_source_remove(timer->sourceId);
}

void GlibTimers::scheduleRepeating(double intervalSeconds, std::function<void()> action) {
  auto timer = std::make_unique<Timer>(Timer{0, std::move(action)});
  // Whole seconds let GLib fire all of the process's timers in one wakeup.
  if (intervalSeconds >= 1 && std::trunc(intervalSeconds) == intervalSeconds) {
    timer->sourceId = g_timeout_add_seconds(static_cast<guint>(intervalSeconds), fire, &timer->action);
  } else {
    timer->sourceId = g_timeout_add(static_cast<guint>(std::lround(intervalSeconds * 1000)), fire, &timer->action);
  }
  timers_.push_back(std::move(timer));
}

}  // namespace quillbar::platform::linux_desktop
