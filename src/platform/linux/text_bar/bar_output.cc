/*
 * Writes lines to the bar's descriptor and watches it for errors and hang-ups on the main loop. A
 * failed write and a watch event both lead to end(), which reports the first of them and ignores
 * the rest.
 */
#include "platform/linux/text_bar/bar_output.h"

#include <glib-unix.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/linux/write_all.h"

namespace quillbar::platform::linux_desktop {

BarOutput::BarOutput(int descriptor, Ends ends)
    : descriptor_(descriptor),
      ends_(std::move(ends)),
      // Asks for no readiness at all: poll reports errors and hang-ups anyway.
      watchId_(
          g_unix_fd_add(descriptor, static_cast<GIOCondition>(G_IO_ERR | G_IO_HUP), &BarOutput::onCondition, this)) {}

BarOutput::~BarOutput() {
  if (watchId_ != 0) g_source_remove(watchId_);
}

void BarOutput::writeLine(std::string_view line) {
  if (ended_) return;
  Done written = writeAll(descriptor_, std::string(line) + "\n");
  if (!written) end({"cannot write the bar's line: " + written.failure().reason, written.failure().systemError});
}

gboolean BarOutput::onCondition(gint, GIOCondition, gpointer self) {
  auto& output = *static_cast<BarOutput*>(self);
  // Without this, end() would remove the source that is being dispatched, and the destructor could
  // later remove an id no longer its own.
  output.watchId_ = 0;  // removed by the return below
  output.end(Failure{"the bar closed its end of the output", EPIPE});
  return G_SOURCE_REMOVE;
}

void BarOutput::end(const Failure& failure) {
  if (ended_) return;
  // Set before the callbacks run, so a writeLine() from inside one returns at once.
  ended_ = true;
  if (watchId_ != 0) g_source_remove(watchId_);
  watchId_ = 0;
  if (failure.systemError == EPIPE) {
    if (ends_.closedByReader) ends_.closedByReader();
  } else if (ends_.failed) {
    ends_.failed(failure);
  }
}

}  // namespace quillbar::platform::linux_desktop
