/*
 * Writes lines to the bar's descriptor and reports the end of the output through one of two
 * callbacks. A failed write and the watch on the descriptor both lead to end(), where ended_ lets
 * just the first through; writeLine() does nothing from then on.
 */
#include "platform/linux/text_bar/bar_output.h"

#include <glib-unix.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/linux/write_all.h"

namespace quillbar::platform::linux_desktop {

// context_ is declared before watch_, so it is initialized by the time the source is attached to
// it.
BarOutput::BarOutput(int descriptor, Ends ends)
    : descriptor_(descriptor),
      ends_(std::move(ends)),
      // Asks for no readiness at all: poll reports errors and hang-ups anyway.
      watch_(attachSource(g_unix_fd_source_new(descriptor, static_cast<GIOCondition>(G_IO_ERR | G_IO_HUP)),
                          context_.get(), G_SOURCE_FUNC(&BarOutput::onCondition), this)) {}

void BarOutput::writeLine(std::string_view line) {
  if (ended_) return;
  Done written = writeAll(descriptor_, std::string(line) + "\n");
  if (!written) end({"cannot write the bar's line: " + written.failure().reason, written.failure().systemError});
}

gboolean BarOutput::onCondition(gint, GIOCondition, gpointer self) {
  // Reported as EPIPE so that end() takes the same branch as for a write to a pipe without a
  // reader.
  static_cast<BarOutput*>(self)->end(Failure{"the bar closed its end of the output", EPIPE});
  return G_SOURCE_REMOVE;
}

void BarOutput::end(const Failure& failure) {
  if (ended_) return;
  // Set before the callbacks run, so one that calls writeLine() finds the output ended.
  ended_ = true;
  watch_.reset();
  if (failure.systemError == EPIPE) {
    if (ends_.closedByReader) ends_.closedByReader();
  } else if (ends_.failed) {
    ends_.failed(failure);
  }
}

}  // namespace quillbar::platform::linux_desktop
