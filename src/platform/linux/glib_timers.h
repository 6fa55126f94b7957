#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/linux/owned_glib_source.h"
#include "platform/linux/result.h"
#include "platform/timers.h"

namespace quillbar::platform::linux_desktop {

// Repeating timers on the GLib main loop that keep their schedule through
// a suspend: each is a timerfd on CLOCK_BOOTTIME, which counts time asleep,
// so a timer that fell due while the machine slept fires once on resume.
// GLib's own timeouts count monotonic time, which stops during a suspend,
// and would put the next fetch off by however long the machine slept.
class GlibTimers final : public Timers {
 public:
  GlibTimers() = default;
  GlibTimers(const GlibTimers&) = delete;
  GlibTimers& operator=(const GlibTimers&) = delete;
  ~GlibTimers() override;

  // Falls back to a GLib timeout, after one line on standard error, when the
  // kernel gives no timerfd.
  void scheduleRepeating(double intervalSeconds, std::function<void()> action) override;

 private:
  struct Timer {
    int descriptor = -1;
    OwnedGlibSource source;
    std::function<void()> action;
  };

  static Result<int> openTimer(double intervalSeconds);
  static gboolean onExpired(gint descriptor, GIOCondition condition, gpointer timer);
  static gboolean onTimeout(gpointer timer);

  MainContextPointer context_ = threadDefaultContext();
  std::vector<std::unique_ptr<Timer>> timers_;
};

}  // namespace quillbar::platform::linux_desktop
