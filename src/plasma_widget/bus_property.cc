/*
 * Reads a property of a peer's bus object without blocking. Changing one of the parts that name it
 * drops the old value and raises object_, so replies to earlier reads are ignored. refresh()
 * starts a read or, while one is out, notes that another is wanted; answered() stores the result
 * and starts that other read.
 */
#include "bus_property.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include "bus_names.h"
#include "bus_values.h"

namespace quillbar::plasma_widget {

BusProperty::BusProperty(QObject* parent) : BusProperty(QDBusConnection::sessionBus(), parent) {}

BusProperty::BusProperty(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {}

void BusProperty::setPart(QString& part, const QString& value) {
  if (part == value) return;
  part = value;
  ++object_;
  // A reply still out now fails the object_ check and never reaches answered(), so reading_ must
  // be cleared here, or refresh() would only set readAgain_ from then on.
  reading_ = false;
  readAgain_ = false;
  setValue(QVariant());
  Q_EMIT objectChanged();
  if (complete_) refresh();
}

void BusProperty::componentComplete() {
  complete_ = true;
  refresh();
}

bool BusProperty::named() const {
  return isBusName(service_) && isObjectPath(path_) && isInterfaceName(interfaceName_) && isMemberName(name_) &&
         isSignature(signature_);
}

void BusProperty::refresh() {
  if (!named()) return;
  if (reading_) {
    readAgain_ = true;
    return;
  }
  read();
}

void BusProperty::read() {
  reading_ = true;
  const QDBusMessage call =
      QDBusMessage::createMethodCall(service_, path_, QString::fromLatin1(bus_names::kPropertiesInterface),
                                     QStringLiteral("Get"))
      << interfaceName_ << name_;
  auto* reply = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(reply, &QDBusPendingCallWatcher::finished, this, [this, object = object_](QDBusPendingCallWatcher* done) {
    done->deleteLater();
    if (object == object_) answered(done->reply());
  });
}

void BusProperty::answered(const QDBusMessage& reply) {
  reading_ = false;
  setValue(reply.type() == QDBusMessage::ReplyMessage ? propertyValue(reply, signature_) : QVariant());
  if (readAgain_) {
    // Cleared before the read, so that a refresh() during the new read can ask for one more.
    readAgain_ = false;
    read();
  }
}

void BusProperty::setValue(const QVariant& value) {
  // Validity is compared too, so that undefined and a real value stay distinct even if they
  // compare equal.
  if (value == value_ && value.isValid() == value_.isValid()) return;
  value_ = value;
  Q_EMIT valueChanged();
}

}  // namespace quillbar::plasma_widget
