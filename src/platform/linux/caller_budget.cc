#include "platform/linux/caller_budget.h"

#include <algorithm>
#include <iterator>

#include "platform/linux/heap_trim.h"

namespace quillbar::platform::linux_desktop {
namespace {

// What a message costs beside its body: the message and its header fields.
constexpr std::size_t kMessageOverheadBytes = 256;

std::size_t sizeOf(GDBusMessage* message) {
  GVariant* body = g_dbus_message_get_body(message);
  return kMessageOverheadBytes + (body != nullptr ? g_variant_get_size(body) : 0);
}

bool isReply(GDBusMessageType type) {
  return type == G_DBUS_MESSAGE_TYPE_METHOD_RETURN || type == G_DBUS_MESSAGE_TYPE_ERROR;
}

// The call as it came, but asking for a reply. GDBus sends none for a call
// that asks for none, so such a call would be held for good.
GDBusMessage* askingForReply(GDBusMessage* call) {
  GDBusMessage* copy = g_dbus_message_copy(call, nullptr);
  g_object_unref(call);
  if (copy == nullptr) return nullptr;
  g_dbus_message_set_flags(
      copy, static_cast<GDBusMessageFlags>(g_dbus_message_get_flags(copy) & ~G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED));
  return copy;
}

// A message whose values are worth counting only once they are freed.
constexpr std::size_t kLargeMessageBytes = 64 << 10;

void onMessageFreed(gpointer size, GObject*) { HeapTrim::ofProcess().countFreed(GPOINTER_TO_SIZE(size)); }

void destroyBudget(gpointer budget) { delete static_cast<CallerBudget*>(budget); }

}  // namespace

guint CallerBudget::install(GDBusConnection* connection) {
  return g_dbus_connection_add_filter(connection, &CallerBudget::onMessage, new CallerBudget, destroyBudget);
}

bool CallerBudget::admits(std::string_view caller, gint64 now) {
  auto found = callers_.find(caller);
  if (found == callers_.end()) {
    if (callers_.size() >= kCallersBeforeSweep) forgetIdleCallers(now);
    found = callers_.emplace(std::string(caller), Caller{0, static_cast<double>(kCallsPerCaller), now}).first;
  }
  Caller& entry = found->second;
  refill(entry, now);
  const std::size_t limit = heldInAll_ < kCallsInAll ? kCallsPerCaller : kCallsPerCallerOnceBusy;
  if (entry.held >= limit || entry.tokens < 1) return false;
  entry.tokens -= 1;
  ++entry.held;
  ++heldInAll_;
  return true;
}

void CallerBudget::released(std::string_view caller) {
  // Replies to calls this budget never held, such as those to the bus's
  // own calls to quillbar, release nothing.
  auto found = callers_.find(caller);
  if (found == callers_.end() || found->second.held == 0) return;
  --found->second.held;
  --heldInAll_;
}

void CallerBudget::refill(Caller& caller, gint64 now) {
  const double seconds = static_cast<double>(now - caller.refilledAt) / G_USEC_PER_SEC;
  caller.tokens = std::min(static_cast<double>(kCallsPerCaller), caller.tokens + seconds * kCallsPerSecond);
  caller.refilledAt = now;
}

void CallerBudget::forgetIdleCallers(gint64 now) {
  // A caller that holds nothing and has its whole allowance back is as one
  // never seen.
  for (auto entry = callers_.begin(); entry != callers_.end();) {
    refill(entry->second, now);
    const bool idle = entry->second.held == 0 && entry->second.tokens >= static_cast<double>(kCallsPerCaller);
    entry = idle ? callers_.erase(entry) : std::next(entry);
  }
}

GDBusMessage* CallerBudget::onMessage(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer budget) {
  auto* self = static_cast<CallerBudget*>(budget);
  const std::size_t size = sizeOf(message);
  if (!incoming) {
    // Its bytes go once they are written, right after this.
    HeapTrim::ofProcess().countFreed(size);
    const char* destination = g_dbus_message_get_destination(message);
    if (destination != nullptr && isReply(g_dbus_message_get_message_type(message))) self->released(destination);
    return message;
  }
  GDBusMessage* passed = self->filterIncoming(message);
  if (passed == nullptr || size < kLargeMessageBytes) {
    HeapTrim::ofProcess().countFreed(size);
  } else {
    // Counted once it is gone, which for a call is after its handler: the
    // trim must come after the values are freed, however long that takes.
    g_object_weak_ref(G_OBJECT(passed), onMessageFreed, GSIZE_TO_POINTER(size));
  }
  return passed;
}

GDBusMessage* CallerBudget::filterIncoming(GDBusMessage* message) {
  const char* sender = g_dbus_message_get_sender(message);
  // A connection that is not to a message bus has no senders: the one peer
  // there is no neighbour.
  if (g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL || sender == nullptr) {
    return message;
  }
  if (!admits(sender, g_get_monotonic_time())) {
    g_object_unref(message);
    return nullptr;
  }
  if ((g_dbus_message_get_flags(message) & G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED) == 0) return message;
  GDBusMessage* asking = askingForReply(message);
  if (asking == nullptr) released(sender);
  return asking;
}

}  // namespace quillbar::platform::linux_desktop
