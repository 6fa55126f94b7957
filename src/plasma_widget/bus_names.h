#pragma once

#include <QString>

// The bus daemon's names, and the shape checks for the names the widget
// hands in or the daemon hands back.
namespace quillbar::plasma_widget::bus_names {

inline constexpr char kDaemon[] = "org.freedesktop.DBus";
inline constexpr char kDaemonPath[] = "/org/freedesktop/DBus";
inline constexpr char kDaemonInterface[] = "org.freedesktop.DBus";
inline constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";

}  // namespace quillbar::plasma_widget::bus_names

namespace quillbar::plasma_widget {

// ":1.42": the name the daemon gives one connection.
bool isUniqueName(const QString& name);
// "org.example.App": a name a connection may ask the daemon for.
bool isWellKnownName(const QString& name);
// A unique or a well-known name: where a call or a signal comes from.
bool isBusName(const QString& name);
// "/StatusNotifierItem", "/": an object's path.
bool isObjectPath(const QString& path);
// "org.kde.StatusNotifierItem", "XAyatanaNewLabel": an interface's or a
// member's name.
bool isInterfaceName(const QString& name);
bool isMemberName(const QString& name);

}  // namespace quillbar::plasma_widget
