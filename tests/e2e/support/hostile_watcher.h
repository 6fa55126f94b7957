#pragma once

#include <gio/gio.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::testing {

// A program on the bus that owns the panel's watcher name, as any program
// may while no panel runs: it takes every registration and sends whatever
// signals the test makes it send, typed as the test likes.
class HostileWatcher {
 public:
  // Owns org.kde.StatusNotifierWatcher before it returns; throws
  // std::runtime_error when it cannot.
  explicit HostileWatcher(const std::string& busAddress);
  ~HostileWatcher();
  HostileWatcher(const HostileWatcher&) = delete;
  HostileWatcher& operator=(const HostileWatcher&) = delete;

  // Each registration as the watcher entry "<sender><path>".
  const std::vector<std::string>& registrations() const { return registrations_; }
  // How many Properties.Get calls it was sent.
  int propertyReads() const { return propertyReads_.load(); }
  // Emits a signal from the watcher's object `count` times in a row, then
  // waits until the bus has them; parameters is sunk if floating.
  void emit(const char* interfaceName, const char* signalName, GVariant* parameters, int count = 1);

 private:
  static void onMethodCall(GDBusConnection* connection, const gchar* sender, const gchar* objectPath,
                           const gchar* interfaceName, const gchar* methodName, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer watcher);

  static GDBusMessage* countPropertyReads(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                                          gpointer watcher);

  // Counted on GDBus's thread, which answers them for a watcher that has
  // no properties.
  std::atomic<int> propertyReads_{0};
  platform::linux_desktop::ObjectPointer<GDBusConnection> connection_;
  guint filter_ = 0;
  GDBusNodeInfo* node_ = nullptr;
  guint registration_ = 0;
  std::vector<std::string> registrations_;
};

}  // namespace quillbar::testing
