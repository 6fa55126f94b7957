#pragma once

#include <gio/gio.h>

#include "platform/linux/panel/glib_pointers.h"
#include "platform/linux/result.h"

namespace quillbar::platform::linux_desktop {

// One interface served at an object path on a connection, for as long as
// this lives. GDBus answers Introspect and org.freedesktop.DBus.Properties
// from the interface's description itself.
class ExportedObject {
 public:
  // interface, vtable and target must outlive the object.
  static Result<ExportedObject> create(GDBusConnection* connection, const char* objectPath,
                                       const GDBusInterfaceInfo& interface, const GDBusInterfaceVTable* vtable,
                                       gpointer target);
  ExportedObject(ExportedObject&& other) noexcept;
  ExportedObject& operator=(ExportedObject&& other) noexcept;
  ExportedObject(const ExportedObject&) = delete;
  ExportedObject& operator=(const ExportedObject&) = delete;
  ~ExportedObject();

 private:
  ExportedObject(GDBusConnection* connection, guint registrationId);
  void unexport();

  ObjectPointer<GDBusConnection> connection_;
  guint registrationId_ = 0;
};

}  // namespace quillbar::platform::linux_desktop
