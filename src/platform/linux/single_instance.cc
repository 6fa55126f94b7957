/*
 * Asks the session bus for the application's well-known name and either runs the owned callback or
 * terminates the application. The constructor only sends the call; the reply comes later through
 * the main loop, and answered() decides on it. A failed call or an unknown answer counts as
 * ownership, so only a name held elsewhere ends this start.
 */
#include "platform/linux/single_instance.h"

#include <string>
#include <utility>

#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/problem_report.h"

namespace quillbar::platform::linux_desktop {
namespace {

namespace names = dbus_names;

// RequestName's answers.
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kExists = 3;
constexpr guint32 kAlreadyOwner = 4;

}  // namespace

SingleInstance::SingleInstance(GDBusConnection* connection, Application& application, Owned owned)
    : application_(application), owned_(std::move(owned)), cancellable_(g_cancellable_new()) {
  // The timeout of -1 is GDBus's default, so a bus that stays silent ends in the reply's error
  // branch.
  g_dbus_connection_call(connection, names::freedesktop::kBusName, names::freedesktop::kObjectPath,
                         names::freedesktop::kInterface, names::freedesktop::kMethodRequestName,
                         g_variant_new("(su)", names::application::kBusName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE),
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
                         &SingleInstance::onRequestNameReply, this);
}

// A cancelled call still runs its callback, possibly after this object is gone, so the callback
// must look at the error before it touches self.
SingleInstance::~SingleInstance() { g_cancellable_cancel(cancellable_.get()); }

void SingleInstance::onRequestNameReply(GObject* connection, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
  if (reply == nullptr) {
    // Cancelled by the destructor: the object may be gone.
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      reportProblem(std::string("cannot tell whether another quillbar item is on the session bus: ") + error->message);
      static_cast<SingleInstance*>(self)->owned_();
    }
    g_error_free(error);
    return;
  }
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  static_cast<SingleInstance*>(self)->answered(answer);
}

void SingleInstance::answered(guint32 reply) {
  switch (reply) {
    case kPrimaryOwner:
    // This connection held the name before it asked, so no other instance is involved.
    case kAlreadyOwner:
      owned_();
      return;
    case kExists:
      reportProblem("already running: another quillbar's item is on this session bus, and this start adds none");
      application_.terminate();
      return;
    default:
      reportProblem("cannot tell whether another quillbar item is on the session bus: the bus answered " +
                    std::to_string(reply));
      owned_();
  }
}

}  // namespace quillbar::platform::linux_desktop
