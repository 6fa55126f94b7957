#pragma once

#include <gio/gio.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::testing {

// The panel's side of a test: calls methods and records signals on its own
// connection, running the main loop while it waits, so that objects served
// in the same process keep answering.
class TestBusClient {
 public:
  struct Reply {
    platform::linux_desktop::VariantPointer value;
    std::string errorName;  // empty on success; "timed out" when no reply came
    std::string errorMessage;
    bool ok() const { return errorName.empty(); }
  };
  struct Signal {
    std::string name;
    platform::linux_desktop::VariantPointer parameters;
  };

  explicit TestBusClient(platform::linux_desktop::ObjectPointer<GDBusConnection> connection);
  ~TestBusClient();
  TestBusClient(const TestBusClient&) = delete;
  TestBusClient& operator=(const TestBusClient&) = delete;

  GDBusConnection* connection() const { return connection_.get(); }

  Reply call(const std::string& busName, const std::string& objectPath, const std::string& interfaceName,
             const std::string& method, GVariant* parameters,
             std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // A property's value through org.freedesktop.DBus.Properties.Get.
  Reply property(const std::string& busName, const std::string& objectPath, const std::string& interfaceName,
                 const std::string& name);

  // Records every signal of the interface sent from objectPath, in order.
  void recordSignals(const std::string& interfaceName, const std::string& objectPath);
  const std::vector<Signal>& signals() const { return signals_; }
  std::vector<std::string> signalNames() const;
  void forgetSignals() { signals_.clear(); }

 private:
  platform::linux_desktop::ObjectPointer<GDBusConnection> connection_;
  std::vector<guint> subscriptions_;
  std::vector<Signal> signals_;
};

}  // namespace quillbar::testing
