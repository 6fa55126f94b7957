/*
 * Registers one interface on a bus connection and ties the registration to a move-only object. The
 * connection reference and the registration id travel together: a move hands both over and leaves
 * id 0 behind, which marks an object with nothing to unregister.
 */
#include "platform/linux/panel/exported_object.h"

#include <string>
#include <utility>

namespace quillbar::platform::linux_desktop {

Result<ExportedObject> ExportedObject::create(GDBusConnection* connection, const char* objectPath,
                                              const GDBusInterfaceInfo& interface, const GDBusInterfaceVTable* vtable,
                                              gpointer target) {
  GError* error = nullptr;
  // GDBus takes a reference to the description, which a compiled one does
  // not count, and never changes it.
  guint id = g_dbus_connection_register_object(connection, objectPath, const_cast<GDBusInterfaceInfo*>(&interface),
                                               vtable, target, nullptr, &error);
  // GDBus returns 0 only on failure and then sets error; the message is copied before the error is
  // freed.
  if (id == 0) {
    Failure failure{error->message};
    g_error_free(error);
    return failure;
  }
  return ExportedObject(connection, id);
}

ExportedObject::ExportedObject(GDBusConnection* connection, guint registrationId)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))), registrationId_(registrationId) {}

ExportedObject::ExportedObject(ExportedObject&& other) noexcept
    : connection_(std::move(other.connection_)), registrationId_(std::exchange(other.registrationId_, 0)) {}

ExportedObject& ExportedObject::operator=(ExportedObject&& other) noexcept {
  if (this != &other) {
    // Must come before the connection is replaced, since the old id is only valid on the old
    // connection.
    unexport();
    connection_ = std::move(other.connection_);
    registrationId_ = std::exchange(other.registrationId_, 0);
  }
  return *this;
}

ExportedObject::~ExportedObject() { unexport(); }

void ExportedObject::unexport() {
  // The id is cleared afterwards, so a second call does nothing.
  if (registrationId_ != 0) g_dbus_connection_unregister_object(connection_.get(), registrationId_);
  registrationId_ = 0;
}

}  // namespace quillbar::platform::linux_desktop
