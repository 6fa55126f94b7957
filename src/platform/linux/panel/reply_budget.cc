#include "platform/linux/panel/reply_budget.h"

#include <string_view>
#include <utility>

#include "platform/linux/panel/replies_written.h"

namespace quillbar::platform::linux_desktop {
namespace {

using Waiting = ReplyBudget::Waiting;

Waiting waitingOf(const std::map<std::string, Waiting, std::less<>>& waiting, std::string_view sender) {
  auto found = waiting.find(sender);
  return found == waiting.end() ? Waiting{} : found->second;
}

}  // namespace

ReplyBudget::ReplyBudget(GDBusConnection* connection) : connection_(G_DBUS_CONNECTION(g_object_ref(connection))) {}

ReplyBudget::~ReplyBudget() { g_cancellable_cancel(cancellable_.get()); }

bool ReplyBudget::admits(const char* sender) const {
  // A call on a connection that is not to a message bus has no sender: the
  // one peer there is no neighbour.
  if (sender == nullptr) return true;
  const Waiting covered = waitingOf(inFlush_, sender);
  const Waiting since = waitingOf(sinceFlush_, sender);
  return covered.replies + since.replies < kMaxUnwritten && covered.bytes + since.bytes < kMaxUnwrittenBytes;
}

void ReplyBudget::replied(const char* sender, std::size_t bytes) {
  if (sender == nullptr) return;
  Waiting& waiting = sinceFlush_[sender];
  ++waiting.replies;
  waiting.bytes += bytes;
  if (!flushing_) flush();
}

void ReplyBudget::flush() {
  flushing_ = true;
  inFlush_ = std::exchange(sinceFlush_, {});
  whenRepliesWritten(connection_.get(), cancellable_.get(), onFlushed, this);
}

// Written, or the bus is going away: either way those replies are gone.
void ReplyBudget::onFlushed(gpointer budget) {
  auto* self = static_cast<ReplyBudget*>(budget);
  self->flushing_ = false;
  self->inFlush_.clear();
  if (!self->sinceFlush_.empty()) self->flush();
}

}  // namespace quillbar::platform::linux_desktop
