/*
 * Lets a test call methods, read properties and collect signals over one GDBus connection. A call
 * starts asynchronously and the main loop turns until the callback has put a reply into a record
 * both sides share; a property read is such a call with the result unwrapped. Signal subscriptions
 * append to the client's list whenever the main loop runs, and they end with the client.
 */
#include "support/test_bus_client.h"

#include <optional>
#include <utility>

#include "platform/linux/panel/dbus_names.h"
#include "support/run_main_loop_until.h"

namespace quillbar::testing {
namespace {

using platform::linux_desktop::adoptVariant;
namespace bus_names = platform::linux_desktop::dbus_names::freedesktop;

void recordSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signalName,
                  GVariant* parameters, gpointer signals) {
  // The parameters are only lent for the length of the handler, so the stored pointer needs a
  // reference of its own.
  static_cast<std::vector<TestBusClient::Signal>*>(signals)->push_back(
      {signalName, platform::linux_desktop::VariantPointer(g_variant_ref(parameters))});
}

}  // namespace

TestBusClient::TestBusClient(platform::linux_desktop::ObjectPointer<GDBusConnection> connection)
    : connection_(std::move(connection)) {}

TestBusClient::~TestBusClient() {
  // Each subscription holds a bare pointer to signals_, so all must end before the members are
  // destroyed.
  for (guint subscription : subscriptions_) g_dbus_connection_signal_unsubscribe(connection_.get(), subscription);
}

TestBusClient::Reply TestBusClient::call(const std::string& busName, const std::string& objectPath,
                                         const std::string& interfaceName, const std::string& method,
                                         GVariant* parameters, std::chrono::milliseconds timeout) {
  struct Pending {
    // Stays empty until the callback has run. A failed call fills it too, so the wait ends on
    // errors as well.
    std::optional<Reply> reply;
  };
  // Shared with the callback, which may come after a time-out.
  auto* pending = new Pending;
  auto finished = [](GObject* connection, GAsyncResult* result, gpointer data) {
    auto* waiting = static_cast<Pending*>(data);
    GError* error = nullptr;
    GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    Reply reply{adoptVariant(value), {}, {}};
    if (error != nullptr) {
      // Null when the error carries no D-Bus name, as with one raised inside GDBus. Some name must
      // still be set, because ok() takes an empty one for success. The name is read before the
      // strip below, which cuts it out of the message.
      gchar* remote = g_dbus_error_get_remote_error(error);
      reply.errorName = remote != nullptr ? remote : "local error";
      g_dbus_error_strip_remote_error(error);
      reply.errorMessage = error->message;
      g_free(remote);
      g_error_free(error);
    }
    waiting->reply = std::move(reply);
  };
  // Takes over the floating parameters. Without auto-start, a bus name nobody owns gives an error
  // instead of launching a service.
  g_dbus_connection_call(connection_.get(), busName.c_str(), objectPath.c_str(), interfaceName.c_str(), method.c_str(),
                         parameters, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<gint>(timeout.count()),
                         nullptr, finished, pending);
  // GDBus ends the call at the same time-out: its callback comes within
  // this longer wait.
  runMainLoopUntil([&] { return pending->reply.has_value(); }, timeout + std::chrono::seconds(1));
  if (!pending->reply) return Reply{nullptr, "timed out", method};  // the late callback still has pending
  Reply reply = std::move(*pending->reply);
  delete pending;
  return reply;
}

TestBusClient::Reply TestBusClient::property(const std::string& busName, const std::string& objectPath,
                                             const std::string& interfaceName, const std::string& name) {
  Reply reply = call(busName, objectPath, bus_names::kPropertiesInterface, bus_names::kMethodGet,
                     g_variant_new("(ss)", interfaceName.c_str(), name.c_str()));
  if (reply.ok()) {
    GVariant* value = nullptr;
    // Unpacks the variant inside the reply tuple as a new reference, so it outlives the tuple that
    // the assignment below lets go. After a failed call value is null, which is why ok() is
    // checked first.
    g_variant_get(reply.value.get(), "(v)", &value);
    reply.value = adoptVariant(value);
  }
  return reply;
}

void TestBusClient::recordSignals(const std::string& interfaceName, const std::string& objectPath) {
  // The null sender and member let through every signal of this interface and path, whoever sends
  // it.
  subscriptions_.push_back(
      g_dbus_connection_signal_subscribe(connection_.get(), nullptr, interfaceName.c_str(), nullptr, objectPath.c_str(),
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, recordSignal, &signals_, nullptr));
  // The bus daemon handles messages in order: once it answers this, the
  // subscription's match rule is in place and no signal can slip by.
  GVariant* pong = g_dbus_connection_call_sync(connection_.get(), bus_names::kBusName, bus_names::kObjectPath,
                                               bus_names::kPeerInterface, bus_names::kMethodPing, nullptr, nullptr,
                                               G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (pong != nullptr) g_variant_unref(pong);
}

std::vector<std::string> TestBusClient::signalNames() const {
  std::vector<std::string> names;
  for (const Signal& signal : signals_) names.push_back(signal.name);
  return names;
}

}  // namespace quillbar::testing
