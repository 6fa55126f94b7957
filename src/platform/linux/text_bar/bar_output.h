#pragma once

#include <glib.h>

#include <functional>
#include <string_view>

#include "platform/linux/owned_glib_source.h"
#include "platform/linux/result.h"

namespace quillbar::platform::linux_desktop {

// The descriptor a text bar reads, usually standard output. Its end is
// told once: when the bar closes its end (a write fails with EPIPE, or the
// descriptor reports an error or a hang-up, which a pipe does as soon as
// its reader goes, not only at the next write minutes later), or when it
// fails otherwise. From then on nothing more is written.
class BarOutput {
 public:
  struct Ends {
    std::function<void()> closedByReader;
    std::function<void(const Failure&)> failed;
  };

  // Watches the descriptor on the main loop of the calling thread. Expects
  // SIGPIPE to be ignored, so that a write to a closed pipe fails instead.
  BarOutput(int descriptor, Ends ends);
  BarOutput(const BarOutput&) = delete;
  BarOutput& operator=(const BarOutput&) = delete;

  // Writes the line and a line feed with writeAll.
  void writeLine(std::string_view line);

 private:
  static gboolean onCondition(gint descriptor, GIOCondition condition, gpointer self);
  void end(const Failure& failure);

  int descriptor_;
  Ends ends_;
  bool ended_ = false;
  MainContextPointer context_ = threadDefaultContext();
  OwnedGlibSource watch_;
};

}  // namespace quillbar::platform::linux_desktop
