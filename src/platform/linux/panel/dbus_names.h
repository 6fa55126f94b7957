/*
 * Holds the D-Bus strings as constexpr arrays, in one namespace for each service or interface, so
 * the same short name, such as kInterface or kObjectPath, stands for a different string in each.
 * The arrays end in a NUL and live as long as the program, which lets dbus_values.cc pass them to
 * GLib and key a table of string_views with them. Bus names, members and keys are matched byte for
 * byte by the program at the other end: a change of spelling or case still compiles and fails only
 * at run time.
 */
#pragma once

// Every D-Bus name the panel code speaks, defined once: interfaces, object
// paths, methods, signals, properties and errors.
namespace quillbar::platform::linux_desktop::dbus_names {

namespace application {
// The application's id, as the desktop entry is named: owned on the session
// bus by the one quillbar whose item is in the panel.
inline constexpr char kBusName[] = "org.example.quillbar";
}  // namespace application

namespace status_notifier_item {
inline constexpr char kInterface[] = "org.kde.StatusNotifierItem";
inline constexpr char kObjectPath[] = "/StatusNotifierItem";
// The well-known name an item owns is this prefix, then "<pid>-<n>".
inline constexpr char kBusNamePrefix[] = "org.kde.StatusNotifierItem-";

// Input that a host forwards to an item. A name here does not mean that the item answers it: the
// ItemIsMenu entry in dbus_values.cc counts on Activate being absent.
inline constexpr char kMethodActivate[] = "Activate";
inline constexpr char kMethodContextMenu[] = "ContextMenu";
inline constexpr char kMethodSecondaryActivate[] = "SecondaryActivate";
inline constexpr char kMethodScroll[] = "Scroll";

// NewTitle and NewToolTip carry no value, so a host reads the property again after them; the
// label's signal brings the new label with it.
inline constexpr char kSignalNewTitle[] = "NewTitle";
inline constexpr char kSignalNewToolTip[] = "NewToolTip";
inline constexpr char kSignalNewLabel[] = "XAyatanaNewLabel";

// Keys of the property table in dbus_values.cc. A name added here is not answered until that table
// has an entry for it.
inline constexpr char kPropertyCategory[] = "Category";
inline constexpr char kPropertyId[] = "Id";
inline constexpr char kPropertyTitle[] = "Title";
inline constexpr char kPropertyStatus[] = "Status";
inline constexpr char kPropertyWindowId[] = "WindowId";
inline constexpr char kPropertyIconName[] = "IconName";
inline constexpr char kPropertyIconThemePath[] = "IconThemePath";
inline constexpr char kPropertyIconPixmap[] = "IconPixmap";
inline constexpr char kPropertyOverlayIconName[] = "OverlayIconName";
inline constexpr char kPropertyOverlayIconPixmap[] = "OverlayIconPixmap";
inline constexpr char kPropertyAttentionIconName[] = "AttentionIconName";
inline constexpr char kPropertyAttentionIconPixmap[] = "AttentionIconPixmap";
inline constexpr char kPropertyAttentionMovieName[] = "AttentionMovieName";
inline constexpr char kPropertyToolTip[] = "ToolTip";
inline constexpr char kPropertyItemIsMenu[] = "ItemIsMenu";
inline constexpr char kPropertyMenu[] = "Menu";
// The XAyatana names extend the KDE interface; a host that does not know them shows the icon
// without a label.
inline constexpr char kPropertyLabel[] = "XAyatanaLabel";
inline constexpr char kPropertyLabelGuide[] = "XAyatanaLabelGuide";
inline constexpr char kPropertyOrderingIndex[] = "XAyatanaOrderingIndex";
}  // namespace status_notifier_item

namespace status_notifier_watcher {
// Equal to kInterface below, but used in another role: this one is the destination of a call, that
// one the interface it is made on.
inline constexpr char kBusName[] = "org.kde.StatusNotifierWatcher";
inline constexpr char kObjectPath[] = "/StatusNotifierWatcher";
inline constexpr char kInterface[] = "org.kde.StatusNotifierWatcher";
// Takes a bus name or an object path. For a path the watcher adds the caller's unique name, and
// isEntryOfItem() recognises the resulting pair.
inline constexpr char kMethodRegisterItem[] = "RegisterStatusNotifierItem";
inline constexpr char kSignalItemUnregistered[] = "StatusNotifierItemUnregistered";
inline constexpr char kPropertyRegisteredItems[] = "RegisteredStatusNotifierItems";
// A watcher can run with no host to draw its items, so a successful registration alone does not
// prove that the item is visible.
inline constexpr char kPropertyHostRegistered[] = "IsStatusNotifierHostRegistered";
}  // namespace status_notifier_watcher

namespace dbusmenu {
inline constexpr char kInterface[] = "com.canonical.dbusmenu";
// Hosts learn this path from the item's Menu property, so the menu must be exported at the same
// path.
inline constexpr char kObjectPath[] = "/MenuBar";

inline constexpr char kMethodGetLayout[] = "GetLayout";
inline constexpr char kMethodGetGroupProperties[] = "GetGroupProperties";
inline constexpr char kMethodGetProperty[] = "GetProperty";
inline constexpr char kMethodEvent[] = "Event";
inline constexpr char kMethodEventGroup[] = "EventGroup";
inline constexpr char kMethodAboutToShow[] = "AboutToShow";
inline constexpr char kMethodAboutToShowGroup[] = "AboutToShowGroup";

inline constexpr char kSignalLayoutUpdated[] = "LayoutUpdated";
inline constexpr char kSignalItemsPropertiesUpdated[] = "ItemsPropertiesUpdated";

inline constexpr char kPropertyVersion[] = "Version";
inline constexpr char kPropertyTextDirection[] = "TextDirection";
// Spelled like the item's Status but part of another interface, with values of its own.
inline constexpr char kPropertyStatus[] = "Status";
inline constexpr char kPropertyIconThemePath[] = "IconThemePath";

// The properties of one menu item, and the event of a click on it.
inline constexpr char kItemType[] = "type";
// A new item key also needs a default in propertyDefaults(), or menuPropertySelection() drops it
// from what a client asks for.
inline constexpr char kItemLabel[] = "label";
inline constexpr char kItemEnabled[] = "enabled";
inline constexpr char kItemVisible[] = "visible";
inline constexpr char kItemChildrenDisplay[] = "children-display";
inline constexpr char kEventClicked[] = "clicked";
}  // namespace dbusmenu

namespace freedesktop {
inline constexpr char kBusName[] = "org.freedesktop.DBus";
inline constexpr char kObjectPath[] = "/org/freedesktop/DBus";
inline constexpr char kInterface[] = "org.freedesktop.DBus";
inline constexpr char kMethodListNames[] = "ListNames";
// Answers false for a name without an owner, where GetNameOwner answers with an error.
inline constexpr char kMethodNameHasOwner[] = "NameHasOwner";
inline constexpr char kMethodGetNameOwner[] = "GetNameOwner";
inline constexpr char kMethodGetConnectionUnixProcessId[] = "GetConnectionUnixProcessID";
inline constexpr char kMethodRequestName[] = "RequestName";
inline constexpr char kMethodReleaseName[] = "ReleaseName";
inline constexpr char kMethodListQueuedOwners[] = "ListQueuedOwners";
// Carries the name, its old owner and its new one: an empty new owner means that the name is gone,
// an empty old one that it has just appeared.
inline constexpr char kSignalNameOwnerChanged[] = "NameOwnerChanged";

// A debugging interface that a message bus may lack, so a call to it can fail on a healthy bus.
inline constexpr char kStatsInterface[] = "org.freedesktop.DBus.Debug.Stats";
inline constexpr char kMethodGetConnectionStats[] = "GetConnectionStats";
inline constexpr char kStatMatchRules[] = "MatchRules";

inline constexpr char kPeerInterface[] = "org.freedesktop.DBus.Peer";
inline constexpr char kMethodPing[] = "Ping";

inline constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
inline constexpr char kMethodGet[] = "Get";
inline constexpr char kMethodGetAll[] = "GetAll";
inline constexpr char kSignalPropertiesChanged[] = "PropertiesChanged";

inline constexpr char kIntrospectableInterface[] = "org.freedesktop.DBus.Introspectable";
inline constexpr char kMethodIntrospect[] = "Introspect";

inline constexpr char kErrorInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr char kErrorUnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";
}  // namespace freedesktop

}  // namespace quillbar::platform::linux_desktop::dbus_names
