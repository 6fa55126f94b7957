#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/linux/owned_glib_source.h"
#include "platform/linux/text_bar/bar_output.h"
#include "platform/linux/text_bar/text_bar_format.h"
#include "platform/status_bar.h"

namespace quillbar::platform::linux_desktop {

// A status item as lines for a text bar: a line each time what the bar
// would show changes. The line is written once the main loop is idle, so
// that the steps of one update (the menu emptied, the text set, the entries
// retitled, the menu rebuilt) make one line, and a step that changes
// nothing the bar shows makes none.
class TextStatusItem final : public StatusItem {
 public:
  TextStatusItem(TextBarFormat format, std::shared_ptr<BarOutput> output);
  ~TextStatusItem() override;
  TextStatusItem(const TextStatusItem&) = delete;
  TextStatusItem& operator=(const TextStatusItem&) = delete;

  std::optional<std::string> text() const override { return text_; }
  void setText(std::string text) override;
  void setMenu(std::shared_ptr<Menu> menu) override;

  // Writes the line still waiting for the main loop to be idle, if any: the
  // loop may end before it is.
  void flush();

 private:
  void changed();
  static gboolean onIdle(gpointer self);
  void writeChangedLine();

  TextBarFormat format_;
  std::shared_ptr<BarOutput> output_;
  std::optional<std::string> text_;
  std::shared_ptr<Menu> menu_;
  std::optional<std::string> lastLine_;
  MainContextPointer context_ = threadDefaultContext();
  OwnedGlibSource pendingLine_;
};

}  // namespace quillbar::platform::linux_desktop
