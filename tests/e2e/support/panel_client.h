#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>

namespace quillbar::testing {

// What a panel reads from the item of one process, over a private bus.
class PanelClient {
 public:
  PanelClient(const std::string& busAddress, int itemProcessId);
  PanelClient(const PanelClient&) = delete;
  PanelClient& operator=(const PanelClient&) = delete;
  ~PanelClient();

  // The unique name of the item's connection, which every name quillbar owns leads to.
  // Empty until the process is on the bus and done connecting to it.
  const std::string& itemBusName();
  // The label, or none when the call fails or takes longer than the timeout.
  std::optional<std::string> label(std::chrono::milliseconds timeout = std::chrono::seconds(2));
  // A string property of the item (Title, XAyatanaLabel), or none when the
  // call fails or the value is of another type.
  std::optional<std::string> stringProperty(const char* name,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(2));
  // The title in the item's ToolTip, as hosts read it.
  std::optional<std::string> toolTipTitle();
  // The menu rows as the real menu client prints them: titles, "---" for
  // separators.
  std::vector<std::string> dumpedMenuRows();
  struct Row {
    int id = 0;
    std::string label;  // the dbusmenu label as sent; empty for a separator
  };
  // The menu's top-level rows, read with GetLayout.
  std::vector<Row> rows();
  // The dbusmenu id of the first top-level row with this label.
  std::optional<int> rowId(const std::string& title);
  // Clicks the first top-level row with this label through the menu's Event.
  bool click(const std::string& title);
  // Clicks the row with this id; false when no answer came in time.
  bool clickRow(int id, std::chrono::milliseconds timeout = std::chrono::seconds(2));
  // The items the real watcher lists.
  std::vector<std::string> registeredItems();

 private:
  bool hasFinishedConnecting(const char* uniqueName);
  // The property's value, or null.
  GVariant* property(const char* name, std::chrono::milliseconds timeout);
  GVariant* call(const char* path, const char* interface, const char* method, GVariant* parameters,
                 const char* replyType, std::chrono::milliseconds timeout);

  std::string busAddress_;
  int itemProcessId_;
  std::string itemBusName_;
  GDBusConnection* connection_ = nullptr;
};

}  // namespace quillbar::testing
