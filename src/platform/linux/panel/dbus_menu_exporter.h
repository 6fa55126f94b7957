#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/panel/glib_pointers.h"
#include "platform/linux/panel/menu_item.h"
#include "platform/menu.h"

namespace quillbar::platform::linux_desktop {

// Serves a Menu as com.canonical.dbusmenu at /MenuBar on the main loop of the
// thread that creates it. Rows keep the ids of their MenuEntry, so entries
// reused across menus stay the same items for the panel.
class DbusMenuExporter {
 public:
  // The name of the main-loop source that runs chosen entries' actions.
  static constexpr char kChoiceSourceName[] = "quillbar menu choice";

  // A failure to export is logged; the exporter then serves nothing.
  DbusMenuExporter(GDBusConnection* connection, std::string iconThemePath);
  ~DbusMenuExporter();
  DbusMenuExporter(const DbusMenuExporter&) = delete;
  DbusMenuExporter& operator=(const DbusMenuExporter&) = delete;

  // Shows this menu's rows instead of the previous menu's, which is let go.
  void setMenu(std::shared_ptr<Menu> menu);
  // The revision of the last LayoutUpdated, which GetLayout reports.
  std::uint32_t revision() const { return revision_; }

 private:
  using MethodHandler = void (DbusMenuExporter::*)(GVariant* parameters, GDBusMethodInvocation* invocation);

  static void onMethodCall(GDBusConnection* connection, const gchar* sender, const gchar* objectPath,
                           const gchar* interfaceName, const gchar* methodName, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer exporter);
  static GVariant* onGetProperty(GDBusConnection* connection, const gchar* sender, const gchar* objectPath,
                                 const gchar* interfaceName, const gchar* propertyName, GError** error,
                                 gpointer exporter);
  static const std::map<std::string_view, MethodHandler>& methodHandlers();
  static gboolean onLayoutIdle(gpointer exporter);
  static gboolean onChoiceIdle(gpointer exporter);

  guint exportMenu();
  void getLayout(GVariant* parameters, GDBusMethodInvocation* invocation);
  void getGroupProperties(GVariant* parameters, GDBusMethodInvocation* invocation);
  void getProperty(GVariant* parameters, GDBusMethodInvocation* invocation);
  void event(GVariant* parameters, GDBusMethodInvocation* invocation);
  void eventGroup(GVariant* parameters, GDBusMethodInvocation* invocation);
  void aboutToShow(GVariant* parameters, GDBusMethodInvocation* invocation);
  void aboutToShowGroup(GVariant* parameters, GDBusMethodInvocation* invocation);

  std::vector<MenuItem> currentItems() const;
  bool hasItem(std::int32_t id) const;
  // Handles one event; false when no item has the id.
  bool handleEvent(std::int32_t id, const char* eventId);
  void menuChanged();
  void announceLayout();
  void runChoices();

  ObjectPointer<GDBusConnection> connection_;
  std::string iconThemePath_;
  NodeInfoPointer nodeInfo_;
  guint registrationId_;
  std::shared_ptr<Menu> menu_;
  std::vector<MenuItem> announcedItems_;
  std::uint32_t revision_ = 0;
  guint layoutIdle_ = 0;
  std::deque<std::shared_ptr<MenuEntry>> pendingChoices_;
  guint choiceIdle_ = 0;
};

}  // namespace quillbar::platform::linux_desktop
