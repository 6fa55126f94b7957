#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

namespace quillbar::testing {

// The connections that join a bus from now on, seen while the main loop
// runs: whatever a program puts on a bus, it needs a connection first.
class NewBusConnections {
 public:
  explicit NewBusConnections(GDBusConnection* connection);
  ~NewBusConnections();
  NewBusConnections(const NewBusConnections&) = delete;
  NewBusConnections& operator=(const NewBusConnections&) = delete;

  // Their unique names (":1.7"), in the order they joined.
  const std::vector<std::string>& names() const { return names_; }

 private:
  static void onNameOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                 GVariant* parameters, gpointer self);

  GDBusConnection* connection_;
  guint subscription_;
  std::vector<std::string> names_;
};

}  // namespace quillbar::testing
