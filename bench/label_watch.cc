/*
 * Collects label signals from the session bus with their arrival times, and lets a caller wait for
 * one by its prefix. The constructor subscribes, onLabel appends to labels_ whenever the main
 * context dispatches a signal, and waitForLabel runs that context and scans what has been
 * gathered.
 */
#include "label_watch.h"

#include "platform/linux/panel/dbus_names.h"

namespace quillbar::bench {
namespace {

namespace item_names = platform::linux_desktop::dbus_names::status_notifier_item;

// A reply from the bus comes after every message sent before the call, the
// AddMatch of a subscription among them.
void roundTrip(GDBusConnection* bus) {
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
                                  nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
}

gboolean markDeadline(gpointer passed) {
  *static_cast<bool*>(passed) = true;
  return G_SOURCE_REMOVE;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

LabelWatch::LabelWatch(GDBusConnection* bus)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))),
      subscription_(g_dbus_connection_signal_subscribe(bus, nullptr, item_names::kInterface,
                                                       item_names::kSignalNewLabel, item_names::kObjectPath, nullptr,
                                                       G_DBUS_SIGNAL_FLAGS_NONE, &LabelWatch::onLabel, this, nullptr)) {
  roundTrip(bus_);
}

LabelWatch::~LabelWatch() {
  g_dbus_connection_signal_unsubscribe(bus_, subscription_);
  g_object_unref(bus_);
}

void LabelWatch::onLabel(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                         gpointer self) {
  // Taken before unpacking, so that the decoding and the copy do not count as latency.
  const std::int64_t now = g_get_monotonic_time();
  const char* text = nullptr;
  // "&s" borrows the string from parameters; the push_back below copies it before the variant can
  // go.
  g_variant_get(parameters, "(&s&s)", &text, nullptr);
  static_cast<LabelWatch*>(self)->labels_.push_back({now, text});
}

std::int64_t LabelWatch::waitForLabel(const std::string& prefix, std::int64_t deadline) {
  bool passed = false;
  const std::int64_t left = deadline - g_get_monotonic_time();
  // Microseconds become whole milliseconds, so 1,500 left gives 1; a deadline already past gives
  // 0.
  const guint timeout = g_timeout_add(static_cast<guint>(left > 0 ? left / 1000 : 0), markDeadline, &passed);
  // Starts at 0, so labels recorded before the call match too unless clear() came first.
  std::size_t checked = 0;
  std::int64_t found = -1;
  while (found < 0 && !passed) {
    g_main_context_iteration(nullptr, TRUE);
    for (; checked < labels_.size() && found < 0; ++checked) {
      if (startsWith(labels_[checked].text, prefix)) found = labels_[checked].receivedAt;
    }
  }
  // Once fired, the source has removed itself; otherwise it must go now, as it points at the local
  // passed.
  if (!passed) g_source_remove(timeout);
  return found;
}

}  // namespace quillbar::bench
