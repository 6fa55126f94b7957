#pragma once

// Every D-Bus name the panel code speaks, defined once.
namespace quillbar::platform::linux_desktop::dbus_names {

namespace status_notifier_item {
inline constexpr char kInterface[] = "org.kde.StatusNotifierItem";
inline constexpr char kObjectPath[] = "/StatusNotifierItem";
// The well-known name is this prefix, then "<pid>-<n>".
inline constexpr char kBusNamePrefix[] = "org.kde.StatusNotifierItem-";
inline constexpr char kSignalNewTitle[] = "NewTitle";
inline constexpr char kSignalNewToolTip[] = "NewToolTip";
inline constexpr char kSignalNewLabel[] = "XAyatanaNewLabel";
}  // namespace status_notifier_item

namespace status_notifier_watcher {
inline constexpr char kBusName[] = "org.kde.StatusNotifierWatcher";
inline constexpr char kObjectPath[] = "/StatusNotifierWatcher";
inline constexpr char kInterface[] = "org.kde.StatusNotifierWatcher";
inline constexpr char kMethodRegisterItem[] = "RegisterStatusNotifierItem";
}  // namespace status_notifier_watcher

namespace dbusmenu {
inline constexpr char kInterface[] = "com.canonical.dbusmenu";
inline constexpr char kObjectPath[] = "/MenuBar";
inline constexpr char kSignalLayoutUpdated[] = "LayoutUpdated";
inline constexpr char kSignalItemsPropertiesUpdated[] = "ItemsPropertiesUpdated";
inline constexpr char kEventClicked[] = "clicked";
}  // namespace dbusmenu

namespace freedesktop {
inline constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
inline constexpr char kSignalPropertiesChanged[] = "PropertiesChanged";
inline constexpr char kErrorInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr char kErrorUnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";
}  // namespace freedesktop

}  // namespace quillbar::platform::linux_desktop::dbus_names
