/*
 * Loads one bus peer with method calls from several client connections and reads a process's
 * memory figures from /proc. The constructor opens the connections, send queues calls on them in
 * turn, flush pushes the queues out to the bus, and waitUntilRead pings the destination from each
 * connection. The order matters: a ping vouches only for calls sent before it.
 */
#include "e2e/support/bus_flood.h"

#include <fstream>
#include <stdexcept>

namespace quillbar::testing {

using platform::linux_desktop::adoptVariant;
using platform::linux_desktop::ObjectPointer;
using platform::linux_desktop::VariantPointer;

BusFlood::BusFlood(const std::string& busAddress, int connections) {
  // The second flag makes GDBus send Hello, without which the bus gives no unique name and routes
  // no calls.
  constexpr auto kFlags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  for (int index = 0; index < connections; ++index) {
    GError* error = nullptr;
    GDBusConnection* connection =
        g_dbus_connection_new_for_address_sync(busAddress.c_str(), kFlags, nullptr, nullptr, &error);
    if (connection == nullptr) {
      std::string message = error->message;
      g_error_free(error);
      throw std::runtime_error("cannot connect to the test bus: " + message);
    }
    connections_.emplace_back(connection);
  }
}

void BusFlood::send(const std::string& destination, const char* path, const char* interface, const char* method,
                    GVariant* parameters, int count) {
  // Holding our own reference lets every message share one body, whatever the count.
  VariantPointer body = adoptVariant(parameters);
  for (int sent = 0; sent < count; ++sent) {
    for (const auto& connection : connections_) {
      // Sending gives a message its serial and locks it, so each call needs a fresh one.
      ObjectPointer<GDBusMessage> message(g_dbus_message_new_method_call(destination.c_str(), path, interface, method));
      g_dbus_message_set_body(message.get(), body.get());
      g_dbus_connection_send_message(connection.get(), message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    }
  }
}

void BusFlood::flush() {
  for (const auto& connection : connections_) g_dbus_connection_flush_sync(connection.get(), nullptr, nullptr);
}

bool BusFlood::waitUntilRead(const std::string& destination) {
  constexpr int kPingTimeoutMs = 250;
  // 240 pings of at most 250 ms give each connection up to 60 s of its own.
  constexpr int kPings = 240;
  bool allRead = true;
  for (const auto& connection : connections_) {
    GVariant* pong = nullptr;
    for (int ping = 0; ping < kPings && pong == nullptr; ++ping) {
      pong =
          g_dbus_connection_call_sync(connection.get(), destination.c_str(), "/", "org.freedesktop.DBus.Peer", "Ping",
                                      nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, kPingTimeoutMs, nullptr, nullptr);
    }
    if (pong != nullptr) g_variant_unref(pong);
    // A failed connection doesn't end the loop; the others are still waited for.
    allRead = allRead && pong != nullptr;
  }
  return allRead;
}

ProcessMemory processMemory(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  ProcessMemory memory;
  std::string key;
  // Reads word by word: after "VmRSS:" comes the number, and the unit then passes as an unmatched
  // key. An unopened file skips the loop, leaving zeros.
  while (status >> key) {
    if (key == "VmRSS:") status >> memory.residentKib;
    if (key == "VmHWM:") status >> memory.peakResidentKib;
  }
  return memory;
}

}  // namespace quillbar::testing
