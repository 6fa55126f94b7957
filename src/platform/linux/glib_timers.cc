/*
 * Every scheduled action gets its own heap-allocated Timer, whose address goes to a GLib source as
 * callback data. The source watches a timerfd, or is a plain timeout if none could be set, and
 * either way the action runs on the context held in context_. Records stay in timers_ until the
 * destructor, so a timer cannot be cancelled singly.
 */
#include "platform/linux/glib_timers.h"

#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/linux/problem_report.h"

namespace quillbar::platform::linux_desktop {
namespace {

// Splits seconds for the kernel: 1.5 becomes 1 s and 500000000 ns.
timespec asTimespec(double seconds) {
  double whole = std::floor(seconds);
  return {static_cast<time_t>(whole), static_cast<long>(std::lround((seconds - whole) * 1e9))};
}

}  // namespace

GlibTimers::~GlibTimers() {
  for (const auto& timer : timers_) {
    // The source goes before its descriptor closes, so the loop is not left polling a closed
    // number.
    timer->source.reset();
    if (timer->descriptor >= 0) close(timer->descriptor);
  }
}

Result<int> GlibTimers::openTimer(double intervalSeconds) {
  int descriptor = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (descriptor < 0) return systemFailure("cannot make a timer that counts time asleep");
  const timespec interval = asTimespec(intervalSeconds);
  // The first expiry comes one full interval from now, not at once.
  const itimerspec schedule{.it_interval = interval, .it_value = interval};
  if (timerfd_settime(descriptor, 0, &schedule, nullptr) != 0) {
    // Built before close, which may change errno.
    Failure failure = systemFailure("cannot set a timer that counts time asleep");
    close(descriptor);
    return failure;
  }
  return descriptor;
}

void GlibTimers::scheduleRepeating(double intervalSeconds, std::function<void()> action) {
  auto timer = std::make_unique<Timer>();
  timer->action = std::move(action);
  if (Result<int> descriptor = openTimer(intervalSeconds)) {
    timer->descriptor = descriptor.value();
    GSource* watch = g_unix_fd_source_new(timer->descriptor, G_IO_IN);
    // The address stays good as timers_ grows: only the unique_ptr moves.
    timer->source = attachSource(watch, context_.get(), G_SOURCE_FUNC(&GlibTimers::onExpired), timer.get());
  } else {
    reportProblem(descriptor.failure().reason + "; a suspend will delay the next fetch");
    GSource* timeout = g_timeout_source_new(static_cast<guint>(std::lround(intervalSeconds * 1000)));
    timer->source = attachSource(timeout, context_.get(), &GlibTimers::onTimeout, timer.get());
  }
  timers_.push_back(std::move(timer));
}

gboolean GlibTimers::onExpired(gint descriptor, GIOCondition, gpointer timer) {
  // However many intervals passed (a suspend can span many), the action
  // runs once, as a repeating timer that missed its ticks fires once.
  std::uint64_t expirations = 0;
  // Reading resets the count; unread, the descriptor would stay readable and wake the loop again
  // at once.
  if (read(descriptor, &expirations, sizeof expirations) != sizeof expirations) return G_SOURCE_CONTINUE;
  static_cast<Timer*>(timer)->action();
  return G_SOURCE_CONTINUE;
}

gboolean GlibTimers::onTimeout(gpointer timer) {
  static_cast<Timer*>(timer)->action();
  return G_SOURCE_CONTINUE;
}

}  // namespace quillbar::platform::linux_desktop
