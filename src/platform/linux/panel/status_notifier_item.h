#pragma once

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/owned_glib_source.h"
#include "platform/linux/panel/dbus_menu_exporter.h"
#include "platform/linux/panel/dbus_values.h"
#include "platform/linux/panel/exported_object.h"
#include "platform/linux/panel/glib_pointers.h"
#include "platform/linux/panel/watcher_registration.h"
#include "platform/status_bar.h"

namespace quillbar::platform::linux_desktop {

// The price in the panel: org.kde.StatusNotifierItem at /StatusNotifierItem
// with its menu at /MenuBar, served on the main loop of the thread that
// creates it. One item per connection, since the object paths are fixed.
class StatusNotifierItem final : public StatusItem {
 public:
  // iconThemePath: the folder holding hicolor/ with quillbar's icon (may be
  // empty). The item and its menu are on the bus from here on, answering
  // whoever asks, but not yet in the panel.
  StatusNotifierItem(GDBusConnection* connection, std::string iconThemePath, ReregistrationSchedule schedule = {});
  ~StatusNotifierItem() override;
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  std::optional<std::string> text() const override { return state_.text; }
  // Hosts hear of a new text only when it reads differently on the bus.
  void setText(std::string text) override;
  void setMenu(std::shared_ptr<Menu> menu) override;

  // Into the panel: takes the item's own bus name and registers with the
  // panel's watcher whenever one is on the bus. Once; nothing for an item
  // that could not be exported.
  void enterPanel();

  // The well-known name it asks for, org.kde.StatusNotifierItem-<pid>-<n>,
  // as the protocol has items do, so that tools find it by its process. No
  // panel needs it: the item registers by object path on its connection.
  const std::string& busName() const { return busName_; }

 private:
  static void onMethodCall(GDBusConnection* connection, const gchar* sender, const gchar* objectPath,
                           const gchar* interfaceName, const gchar* methodName, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer item);

  // Properties.Get and GetAll, answered from allProperties().
  void answerPropertyCall(const gchar* methodName, GVariant* parameters, GDBusMethodInvocation* invocation);
  // Every property, made once for each state: a flood of GetAll costs
  // a reference each, not the values made anew.
  GVariant* allProperties();
  // Calls a method of the bus itself, answer unread.
  void callBus(const char* method, GVariant* arguments);
  void emitItemSignal(const char* name, GVariant* arguments);
  void emitPropertiesChanged(const std::vector<const char*>& names);
  static gboolean onLabelRepeatDue(gpointer item);

  // The label again, a while after a watcher took the item: GNOME Shell 48's
  // AppIndicator extension reads the label from its first GetAll only once
  // it has set up its reader of it, and that can come later than the moment
  // it shows the item; the label then stays away until a PropertiesChanged
  // (an XAyatanaNewLabel that reads as before is dropped).
  static constexpr guint kLabelRepeatDelayMs = 1000;

  ObjectPointer<GDBusConnection> connection_;
  MainContextPointer context_ = threadDefaultContext();
  std::string busName_;
  StatusItemState state_;
  VariantPointer allProperties_;
  DbusMenuExporter menuExporter_;
  ReregistrationSchedule schedule_;
  std::optional<ExportedObject> exported_;
  std::optional<WatcherRegistration> watcherRegistration_;
  OwnedGlibSource labelRepeat_;
};

}  // namespace quillbar::platform::linux_desktop
