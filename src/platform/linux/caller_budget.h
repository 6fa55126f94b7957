#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace quillbar::platform::linux_desktop {

// Bounds how many calls of each caller quillbar holds at once, counted on
// the connection as messages arrive, before any of them reaches the main
// loop: a call is held from the moment GDBus has read it until its reply or
// error is handed to the socket. A caller holding kCallsPerCaller, or
// kCallsPerCallerOnceBusy while kCallsInAll calls of all callers are held,
// has its further calls dropped unanswered, as by a peer too busy to
// answer: its own time-out ends them. So a call finds at most kCallsInAll
// calls, and kCallsPerCallerOnceBusy from each other caller, ahead of it in
// quillbar, however many callers flood. Dropped rather than refused with an
// error: the bus passes on only one of quillbar's messages for each one of
// every other busy connection, so an error for each dropped call would
// queue the panel's replies behind a flood's worth of them. Every call
// counts, the ones GDBus answers itself (Introspect, Peer, unknown objects)
// too; a call that asks for no reply is answered all the same, so that it
// is counted and released like the others. What the bus daemon queues for
// a caller that never reads is the daemon's to bound (its
// max_outgoing_bytes): quillbar's replies leave it as they are made.
//
// Each message in or out is also counted towards the process's heap trim,
// read or dropped, handled or not.
class CallerBudget {
 public:
  static constexpr std::size_t kCallsPerCaller = 64;
  static constexpr std::size_t kCallsInAll = 128;
  static constexpr std::size_t kCallsPerCallerOnceBusy = 4;

  // Puts a new budget on the connection as a GDBus filter, which runs on
  // GDBus's worker thread; GDBus frees the budget once the filter is
  // removed. The filter's id, for g_dbus_connection_remove_filter.
  static guint install(GDBusConnection* connection);

  // Whether a call of this caller is held; if so it is counted.
  bool admits(std::string_view caller);
  // A reply or error to this caller leaves: one call fewer held.
  void released(std::string_view caller);

 private:
  static GDBusMessage* onMessage(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                                 gpointer budget);
  GDBusMessage* filterIncoming(GDBusMessage* message);

  // Only the worker thread touches these.
  std::map<std::string, std::size_t, std::less<>> heldPerCaller_;
  std::size_t heldInAll_ = 0;
};

}  // namespace quillbar::platform::linux_desktop
