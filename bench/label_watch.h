#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillbar::bench {

// Every XAyatanaNewLabel any item on the session bus sends, with the
// monotonic time (g_get_monotonic_time, microseconds) it reached this
// process. The subscription is in force once the constructor returns.
class LabelWatch {
 public:
  struct Label {
    std::int64_t receivedAt;
    std::string text;
  };

  explicit LabelWatch(GDBusConnection* bus);
  LabelWatch(const LabelWatch&) = delete;
  LabelWatch& operator=(const LabelWatch&) = delete;
  ~LabelWatch();

  // Runs the main context until a label starting with `prefix` has come,
  // or until the monotonic time `deadline`. Returns that label's time, or -1.
  std::int64_t waitForLabel(const std::string& prefix, std::int64_t deadline);
  const std::vector<Label>& labels() const { return labels_; }
  void clear() { labels_.clear(); }

 private:
  static void onLabel(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                      gpointer self);

  GDBusConnection* bus_;
  guint subscription_;
  std::vector<Label> labels_;
};

}  // namespace quillbar::bench
