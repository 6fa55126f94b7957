#pragma once

#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

// What the widget takes from another program's messages, type-checked
// against the signature the widget expects before anything is read, and
// handed to QML as its own values: strings, numbers, booleans, lists of
// strings; an object path or a signature as its text.
namespace quillbar::plasma_widget {

// A D-Bus type signature, "" included: "s", "ss", "as", "a{sv}".
bool isSignature(const QString& signature);

// The value in a Properties.Get reply ("v"), when it has the type of
// signature and QML can hold it; invalid otherwise.
QVariant propertyValue(const QDBusMessage& reply, const QString& signature);

// A signal's arguments, when their types are signature's and QML can hold
// each; nothing otherwise.
std::optional<QVariantList> signalArguments(const QDBusMessage& signal, const QString& signature);

}  // namespace quillbar::plasma_widget
