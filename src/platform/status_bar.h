#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/menu.h"

namespace quillbar::platform {

// A text in the panel with a dropdown menu attached. Its text and its menu's
// titles are the display's, as it shows them: valid UTF-8 on one line with
// no control character. A platform encodes them for its readers and changes
// nothing else.
class StatusItem {
 public:
  virtual ~StatusItem() = default;

  // The text last set, or none before any was set.
  virtual std::optional<std::string> text() const = 0;
  virtual void setText(std::string text) = 0;
  // The item keeps the menu it is given and lets the previous one go.
  virtual void setMenu(std::shared_ptr<Menu> menu) = 0;
};

// The panel that shows status items.
class StatusBar {
 public:
  virtual ~StatusBar() = default;

  // A new item as wide as its text, or none when no panel can show one.
  virtual std::shared_ptr<StatusItem> addStatusItem() = 0;
  // Shows text in the place of the price, and why, on a bar that shows what
  // a command printed whatever its exit status; any other bar shows
  // nothing for it.
  virtual void showFailure(const std::string& text, const std::string& reason) {
    (void)text;
    (void)reason;
  }
};

}  // namespace quillbar::platform
