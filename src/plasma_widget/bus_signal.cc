/*
 * Holds at most one subscription to a peer's signal. Changing a part ends it and, once the
 * component is complete, starts another if the parts are all well formed. Messages that arrive are
 * checked against signature_ before received is emitted.
 */
#include "bus_signal.h"

#include "bus_names.h"
#include "bus_values.h"

namespace quillbar::plasma_widget {

BusSignal::BusSignal(QObject* parent) : BusSignal(QDBusConnection::sessionBus(), parent) {}

BusSignal::BusSignal(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {}

BusSignal::~BusSignal() { unsubscribe(); }

void BusSignal::setPart(QString& part, const QString& value) {
  if (part == value) return;
  // Has to come before the assignment: disconnect must be given the same service, path, interface
  // and member as connect was, and part refers to one of the fields it reads.
  unsubscribe();
  part = value;
  Q_EMIT subscriptionChanged();
  if (complete_) subscribe();
}

void BusSignal::componentComplete() {
  complete_ = true;
  subscribe();
}

void BusSignal::subscribe() {
  if (!isBusName(service_) || !isObjectPath(path_) || !isInterfaceName(interfaceName_) || !isMemberName(member_) ||
      !isSignature(signature_)) {
    return;
  }
  // A slot that takes the message takes every signature: the check is ours.
  subscribed_ = bus_.connect(service_, path_, interfaceName_, member_, this, SLOT(onMessage(QDBusMessage)));
}

void BusSignal::unsubscribe() {
  if (!subscribed_) return;
  bus_.disconnect(service_, path_, interfaceName_, member_, this, SLOT(onMessage(QDBusMessage)));
  subscribed_ = false;
}

void BusSignal::onMessage(const QDBusMessage& message) {
  if (auto arguments = signalArguments(message, signature_)) Q_EMIT received(*arguments);
}

}  // namespace quillbar::plasma_widget
