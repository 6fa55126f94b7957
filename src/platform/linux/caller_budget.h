#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace quillbar::platform::linux_desktop {

// Bounds what each caller on the connection can make quillbar do, counted
// as messages arrive, before any of them reaches the main loop. A caller
// has kCallsPerCaller calls at once, and after such a burst
// kCallsPerSecond; while kCallsInAll calls of all callers are held, each
// caller has kCallsPerCallerOnceBusy at once. A call is held from the
// moment GDBus has read it until its reply or error is handed to the
// socket. Calls past that are dropped unanswered, as by a peer too busy to
// answer: their callers' own time-outs end them. Dropped, not refused: the
// bus passes on one of quillbar's messages for each one of every other
// busy connection, so that anything quillbar sends a flooding caller, an
// error or a reply, queues the panel's replies behind it; hence the rate
// too. Every call counts, the ones GDBus answers itself (Introspect, Peer,
// unknown objects) too; a call that asks for no reply is answered all the
// same, so that it is counted and released like the others. What the bus
// daemon queues for a caller that never reads is the daemon's to bound
// (its max_outgoing_bytes): quillbar's replies leave it as they are made.
//
// Each message in or out is also counted towards the process's heap trim,
// read or dropped, handled or not, a large one once it is freed.
class CallerBudget {
 public:
  static constexpr std::size_t kCallsPerCaller = 64;
  static constexpr double kCallsPerSecond = 10;
  static constexpr std::size_t kCallsInAll = 128;
  static constexpr std::size_t kCallsPerCallerOnceBusy = 4;

  // Puts a new budget on the connection as a GDBus filter, which runs on
  // GDBus's worker thread; GDBus frees the budget once the filter is
  // removed. The filter's id, for g_dbus_connection_remove_filter.
  static guint install(GDBusConnection* connection);

  // Whether a call of this caller that came at `now` (g_get_monotonic_time)
  // is held; if so it is counted.
  bool admits(std::string_view caller, gint64 now);
  // A reply or error to this caller leaves: one call fewer held.
  void released(std::string_view caller);

 private:
  static GDBusMessage* onMessage(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                                 gpointer budget);
  GDBusMessage* filterIncoming(GDBusMessage* message);

  struct Caller {
    std::size_t held;
    double tokens;
    gint64 refilledAt;
  };
  // Past this many callers known, the idle ones are forgotten.
  static constexpr std::size_t kCallersBeforeSweep = 256;

  static void refill(Caller& caller, gint64 now);
  void forgetIdleCallers(gint64 now);

  // Only GDBus's worker thread, which runs every filter, touches these.
  std::map<std::string, Caller, std::less<>> callers_;
  std::size_t heldInAll_ = 0;
};

}  // namespace quillbar::platform::linux_desktop
