/*
 * Turns what QtDBus delivers into QVariants for QML, refusing a message whose types differ from
 * the expected signature. Both readers compare signatures first and convert through forQml
 * afterwards, so a matching type that QML cannot hold still gives nothing. No state is kept
 * between calls.
 */
#include "bus_values.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QRegularExpression>

namespace quillbar::plasma_widget {
namespace {

// D-Bus's own limit on a signature.
constexpr qsizetype kMaxSignatureLength = 255;

// A value QtDBus took apart, as QML holds it; invalid for what QtDBus left
// as a QDBusArgument (structures, dictionaries, nested arrays), which the
// widget reads none of.
QVariant forQml(const QVariant& value) {
  const int type = value.metaType().id();
  if (type == qMetaTypeId<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
  if (type == qMetaTypeId<QDBusSignature>()) return value.value<QDBusSignature>().signature();
  if (type == qMetaTypeId<QDBusArgument>() || type == qMetaTypeId<QDBusVariant>()) return QVariant();
  return value;
}

QString signatureOf(const QVariant& value) {
  // A QDBusArgument is still marshalled data and carries its own signature; the other types are
  // looked up in QtDBus's type registry.
  if (value.metaType().id() == qMetaTypeId<QDBusArgument>()) return value.value<QDBusArgument>().currentSignature();
  const char* signature = QDBusMetaType::typeToSignature(value.metaType());
  return signature == nullptr ? QString() : QString::fromLatin1(signature);
}

}  // namespace

bool isSignature(const QString& signature) {
  static const QRegularExpression shape(QStringLiteral("^[ybnqiuxtdsogavh(){}]*$"));
  return signature.size() <= kMaxSignatureLength && shape.match(signature).hasMatch();
}

QVariant propertyValue(const QDBusMessage& reply, const QString& signature) {
  // Only a lone "v" guarantees that the unwrapping below finds a QDBusVariant. The inner type is
  // checked separately: a variant holding an int32 is "i" and fails an expected "s".
  if (reply.signature() != QLatin1String("v") || reply.arguments().size() != 1) return QVariant();
  const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
  if (signatureOf(value) != signature) return QVariant();
  return forQml(value);
}

std::optional<QVariantList> signalArguments(const QDBusMessage& signal, const QString& signature) {
  if (signal.signature() != signature) return std::nullopt;
  QVariantList arguments;
  for (const QVariant& argument : signal.arguments()) {
    QVariant value = forQml(argument);
    // One unusable argument drops the whole signal, so positions never shift. A signal without
    // arguments gives an empty list, not nullopt.
    if (!value.isValid()) return std::nullopt;
    arguments.append(std::move(value));
  }
  return arguments;
}

}  // namespace quillbar::plasma_widget
