#include "platform/linux/single_instance.h"

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "platform/linux/panel/dbus_names.h"
#include "platform/linux/panel/dbus_values.h"
#include "platform/linux/problem_report.h"

namespace quillbar::platform::linux_desktop {
namespace {

namespace names = dbus_names;
namespace bus = dbus_names::freedesktop;

// RequestName's answers.
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kInQueue = 2;
constexpr guint32 kAlreadyOwner = 4;

// Owners asked for their item before this start gives up on a name that
// keeps changing hands.
constexpr int kMostOwnersChecked = 4;

constexpr char kAlreadyRunning[] =
    "already running: another quillbar's item is on this session bus, and this start adds none";

// The reply of a call this object made; null with the error otherwise.
VariantPointer finishCall(GObject* connection, GAsyncResult* result, ErrorPointer& error) {
  GError* failure = nullptr;
  VariantPointer reply = adoptVariant(g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &failure));
  error.reset(failure);
  return reply;
}

// Given up by the destructor: the object may be gone.
bool isCancelled(const ErrorPointer& error) { return g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED); }

std::string limitText() {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(SingleInstance::kItemAnswerLimit).count()) +
         " s";
}

// What an owner's failed answer for its item shows. The error's name comes
// from the owner and is said only when it has the form of one; its message
// is never said.
std::string findingOfError(const GError* error) {
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return "it did not answer within " + limitText();
  // GDBus's check of the reply's type.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT))
    return "it answered with a reply of the wrong type";
  if (!g_dbus_error_is_remote_error(error)) return std::string("it could not be asked: ") + error->message;
  gchar* name = g_dbus_error_get_remote_error(error);
  std::string finding = g_dbus_is_interface_name(name) ? std::string("it answered ") + name : "it answered an error";
  g_free(name);
  return finding;
}

}  // namespace

SingleInstance::SingleInstance(GDBusConnection* connection, Application& application, Owned owned)
    : connection_(connection), application_(application), owned_(std::move(owned)), cancellable_(g_cancellable_new()) {
  requestName();
}

// A cancelled call still runs its callback, possibly after this object is gone, so the callback
// must look at the error before it touches self.
SingleInstance::~SingleInstance() { g_cancellable_cancel(cancellable_.get()); }

void SingleInstance::callBus(const char* method, GVariant* arguments, const char* replyType, GAsyncReadyCallback done) {
  g_dbus_connection_call(connection_, bus::kBusName, bus::kObjectPath, bus::kInterface, method, arguments,
                         G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(), done, this);
}

void SingleInstance::requestName() {
  // Step 1. No DO_NOT_QUEUE: an owner that ends while this start asks
  // leaves the name to it.
  callBus(bus::kMethodRequestName, g_variant_new("(su)", names::application::kBusName, G_BUS_NAME_OWNER_FLAGS_NONE),
          "(u)", &SingleInstance::onRequestNameReply);
}

void SingleInstance::onRequestNameReply(GObject* connection, GAsyncResult* result, gpointer self) {
  ErrorPointer error;
  VariantPointer reply = finishCall(connection, result, error);
  if (isCancelled(error)) return;
  auto* instance = static_cast<SingleInstance*>(self);
  if (!reply) return instance->proceedAsOwner(error->message);
  guint32 answer = 0;
  g_variant_get(reply.get(), "(u)", &answer);
  instance->answered(answer);
}

void SingleInstance::answered(guint32 reply) {
  switch (reply) {
    case kPrimaryOwner:
    case kAlreadyOwner:
      owned_();
      return;
    case kInQueue:
      readOwner();
      return;
    default:
      proceedAsOwner("the bus answered " + std::to_string(reply));
  }
}

void SingleInstance::readOwner() {
  callBus(bus::kMethodGetNameOwner, g_variant_new("(s)", names::application::kBusName), "(s)",
          &SingleInstance::onOwnerReply);
}

void SingleInstance::onOwnerReply(GObject* connection, GAsyncResult* result, gpointer self) {
  ErrorPointer error;
  VariantPointer reply = finishCall(connection, result, error);
  if (isCancelled(error)) return;
  auto* instance = static_cast<SingleInstance*>(self);
  // While this start is in line the name has an owner: no answer is the
  // bus's failure.
  if (!reply) return instance->proceedAsOwner(error->message);
  const gchar* owner = nullptr;
  g_variant_get(reply.get(), "(&s)", &owner);
  instance->ownerRead(owner);
}

void SingleInstance::ownerRead(const std::string& owner) {
  const char* ownName = g_dbus_connection_get_unique_name(connection_);
  if (ownName != nullptr && owner == ownName) {
    owned_();
    return;
  }
  if (owner == checkedOwner_) return refuse(owner);
  if (ownersChecked_ == kMostOwnersChecked) {
    finding_ = "the name changed hands " + std::to_string(ownersChecked_) + " times while this start asked";
    return refuse(owner);
  }
  ++ownersChecked_;
  checkedOwner_ = owner;
  checkItem();
}

void SingleInstance::checkItem() {
  // Step 2, at the owner's unique name: the answer is that connection's.
  g_dbus_connection_call(
      connection_, checkedOwner_.c_str(), names::status_notifier_item::kObjectPath, bus::kPropertiesInterface,
      bus::kMethodGet,
      g_variant_new("(ss)", names::status_notifier_item::kInterface, names::status_notifier_item::kPropertyId),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<gint>(kItemAnswerLimit.count()),
      cancellable_.get(), &SingleInstance::onItemIdReply, this);
}

void SingleInstance::onItemIdReply(GObject* connection, GAsyncResult* result, gpointer self) {
  ErrorPointer error;
  VariantPointer reply = finishCall(connection, result, error);
  if (isCancelled(error)) return;
  static_cast<SingleInstance*>(self)->itemChecked(reply.get(), error.get());
}

void SingleInstance::itemChecked(GVariant* reply, const GError* error) {
  if (reply == nullptr) {
    finding_ = findingOfError(error);
  } else {
    VariantPointer boxed = adoptVariant(g_variant_get_child_value(reply, 0));
    VariantPointer id = adoptVariant(g_variant_get_variant(boxed.get()));
    if (!g_variant_is_of_type(id.get(), G_VARIANT_TYPE_STRING)) {
      finding_ = "its item's Id is not a string";
    } else if (std::string_view(g_variant_get_string(id.get(), nullptr)) != status_item_identity::kId) {
      finding_ = "its item's Id is not quillbar's";
    } else {
      // Step 3.
      reportProblem(kAlreadyRunning);
      application_.terminate();
      return;
    }
  }
  // Step 4.
  readOwner();
}

void SingleInstance::refuse(const std::string& owner) {
  checkedOwner_ = owner;
  // The process, for whoever wants to find the program: from the bus, which
  // knows it, not from the owner.
  callBus(bus::kMethodGetConnectionUnixProcessId, g_variant_new("(s)", owner.c_str()), "(u)",
          &SingleInstance::onOwnerProcessReply);
}

void SingleInstance::onOwnerProcessReply(GObject* connection, GAsyncResult* result, gpointer self) {
  ErrorPointer error;
  VariantPointer reply = finishCall(connection, result, error);
  if (isCancelled(error)) return;
  auto* instance = static_cast<SingleInstance*>(self);
  std::string process;
  if (reply) {
    guint32 pid = 0;
    g_variant_get(reply.get(), "(u)", &pid);
    process = ", process " + std::to_string(pid);
  }
  instance->application_.fail(std::string("no item added: another program holds ") + names::application::kBusName +
                              " on this session bus (" + instance->checkedOwner_ + process +
                              ") and shows no quillbar item: " + instance->finding_);
}

void SingleInstance::proceedAsOwner(const std::string& why) {
  reportProblem("cannot tell whether another quillbar item is on the session bus: " + why);
  owned_();
}

}  // namespace quillbar::platform::linux_desktop
