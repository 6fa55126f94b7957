#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/owned_glib_source.h"
#include "platform/linux/panel/dbus_values.h"
#include "platform/linux/panel/exported_object.h"
#include "platform/linux/panel/glib_pointers.h"
#include "platform/menu.h"

namespace quillbar::platform::linux_desktop {

// Serves a Menu as com.canonical.dbusmenu at /MenuBar on the thread-default
// main context of the thread that creates it.
//
// Hosts see the menu as last announced: changes made in one main-loop turn
// are announced together, and every method answers from that announcement,
// so GetLayout's revision is always that of the last LayoutUpdated. A row
// keeps its D-Bus id while the rows keep their places and kinds, even when
// the model rebuilds the menu with new entries, so a host holding the menu
// open across an update clicks what it shows. New titles alone go out as
// ItemsPropertiesUpdated; only a changed list of rows takes a LayoutUpdated
// and a new revision.
class DbusMenuExporter {
 public:
  // The name of the main-loop source that runs chosen entries' actions.
  static constexpr char kChoiceSourceName[] = "quillbar menu choice";
  // How long a chosen entry waits for the replies sent before it.
  static constexpr guint kReplyWaitMilliseconds = 500;

  // A failure to export is said once on standard error; the exporter then
  // serves nothing.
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
  static const std::map<std::string_view, MethodHandler>& methodHandlers();
  static gboolean onAnnounceIdle(gpointer exporter);
  static void onRepliesSent(gpointer exporter);
  static gboolean onReplyDeadline(gpointer exporter);
  static gboolean onChoiceIdle(gpointer exporter);

  // Answers one call, exactly once.
  void answer(const gchar* interfaceName, const gchar* methodName, GVariant* parameters,
              GDBusMethodInvocation* invocation);
  // Properties.Get and GetAll of the menu's own properties.
  void answerPropertyCall(const gchar* methodName, GVariant* parameters, GDBusMethodInvocation* invocation);
  void getLayout(GVariant* parameters, GDBusMethodInvocation* invocation);
  void getGroupProperties(GVariant* parameters, GDBusMethodInvocation* invocation);
  void getProperty(GVariant* parameters, GDBusMethodInvocation* invocation);
  void event(GVariant* parameters, GDBusMethodInvocation* invocation);
  void eventGroup(GVariant* parameters, GDBusMethodInvocation* invocation);
  void aboutToShow(GVariant* parameters, GDBusMethodInvocation* invocation);
  void aboutToShowGroup(GVariant* parameters, GDBusMethodInvocation* invocation);

  bool isShown(std::int32_t id) const;
  using Choices = std::vector<std::shared_ptr<MenuEntry>>;
  // Handles one event, adding a clicked entry to chosen; false when no
  // shown item has the id.
  bool handleEvent(std::int32_t id, const char* eventId, Choices& chosen);
  void menuChanged();
  // Announces what changed since the last announcement, if anything; true
  // when a signal went out.
  bool announceChanges();
  // Announces a change not yet announced, if any; true when there was one.
  bool announcePending();
  void emitSignal(const char* name, GVariant* arguments);
  // Queues the chosen entries: their actions run on the main loop once the
  // replies sent so far are on their way, or after kReplyWaitMilliseconds.
  void queueChoices(Choices chosen);
  void flushReplies();
  // Makes the choices made up to this count ready to run.
  void releaseChoices(std::uint64_t upTo);
  void runChoices();

  ObjectPointer<GDBusConnection> connection_;
  MainContextPointer context_ = threadDefaultContext();
  std::string iconThemePath_;
  // The menu's own properties, which never change.
  VariantPointer properties_;
  std::shared_ptr<Menu> menu_;
  // What hosts were last told: the root, then the rows, and the entry
  // behind each row (null for a separator).
  std::vector<MenuItem> shownItems_ = emptyMenuItems();
  std::vector<std::shared_ptr<MenuEntry>> shownEntries_;
  std::int32_t nextItemId_ = kRootMenuItemId + 1;
  std::uint32_t revision_ = 0;
  OwnedGlibSource announceIdle_;
  ObjectPointer<GCancellable> flushCancellable_{g_cancellable_new()};
  // Chosen entries waiting for the replies sent before them, each with the
  // count of choices made when it was made.
  struct AwaitingChoice {
    std::shared_ptr<MenuEntry> entry;
    std::uint64_t madeAt;
  };
  std::deque<AwaitingChoice> awaitingReplies_;
  std::uint64_t choicesMade_ = 0;
  // While a flush is under way: the count of choices it covers.
  bool flushing_ = false;
  std::uint64_t flushCovers_ = 0;
  OwnedGlibSource replyDeadline_;
  std::deque<std::shared_ptr<MenuEntry>> readyChoices_;
  OwnedGlibSource choiceIdle_;
  // Last, so that it is on the bus only while the rest is there.
  std::optional<ExportedObject> exported_;
};

}  // namespace quillbar::platform::linux_desktop
