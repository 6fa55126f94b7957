#pragma once

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/linux/panel/status_notifier_item.h"
#include "platform/status_bar.h"

namespace quillbar::platform::linux_desktop {

// The price in the panel while the session bus's handshake is still under
// way: keeps the text and the menu it is given, and once the connection is
// up puts a StatusNotifierItem on it showing them; from then on it is that
// item.
class DeferredStatusNotifierItem final : public StatusItem {
 public:
  // iconThemePath: as for StatusNotifierItem.
  explicit DeferredStatusNotifierItem(std::string iconThemePath);

  std::optional<std::string> text() const override;
  void setText(std::string text) override;
  void setMenu(std::shared_ptr<Menu> menu) override;

  // Puts the item on the bus with what was set so far; once only.
  void attach(GDBusConnection* connection);
  // As StatusNotifierItem's, once attached.
  void enterPanel();

 private:
  std::string iconThemePath_;
  std::optional<std::string> text_;
  std::shared_ptr<Menu> menu_;
  std::unique_ptr<StatusNotifierItem> item_;
};

}  // namespace quillbar::platform::linux_desktop
