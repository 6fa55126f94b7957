#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <map>
#include <string>

#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::platform::linux_desktop {

// Bounds what one caller can make quillbar hold in replies the bus has not
// taken yet. A caller that sends calls faster than it, or the bus, takes
// the replies would otherwise pile them up here without end: hundreds of
// MiB for a few thousand calls, and every reply queued for it also delays
// those to the panel. Once kMaxUnwritten of a caller's replies, or
// kMaxUnwrittenBytes of them, wait, its further calls get no reply until
// they are written: as from a peer too
// busy to answer, the caller's own time-out ends them (an error reply
// would wait in the same queue). Other callers, a panel among them, are
// answered as before.
class ReplyBudget {
 public:
  static constexpr std::size_t kMaxUnwritten = 128;
  static constexpr std::size_t kMaxUnwrittenBytes = 4 << 20;

  struct Waiting {
    std::size_t replies = 0;
    std::size_t bytes = 0;
  };

  explicit ReplyBudget(GDBusConnection* connection);
  ~ReplyBudget();
  ReplyBudget(const ReplyBudget&) = delete;
  ReplyBudget& operator=(const ReplyBudget&) = delete;

  // Whether a call from sender is to be answered; when it is not, the
  // caller lets the invocation go without a reply.
  bool admits(const char* sender) const;
  // A reply to sender is queued; bytes: its size where it can be large.
  void replied(const char* sender, std::size_t bytes = 0);

 private:
  static void onFlushed(gpointer budget);
  void flush();

  ObjectPointer<GDBusConnection> connection_;
  ObjectPointer<GCancellable> cancellable_{g_cancellable_new()};
  bool flushing_ = false;
  // Replies per sender that the flush under way covers, and those queued
  // since it began.
  std::map<std::string, Waiting, std::less<>> inFlush_;
  std::map<std::string, Waiting, std::less<>> sinceFlush_;
};

}  // namespace quillbar::platform::linux_desktop
