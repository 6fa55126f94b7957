/*
 * Tracks which connection owns a bus name, for use from QML. Once the component is complete, a new
 * name starts a new round: the known owner is cleared, the watcher is pointed at the name and the
 * daemon is asked for the present owner. The reply and later change signals both end in setOwner,
 * which emits only when the owner differs.
 */
#include "bus_name_owner.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "bus_names.h"

namespace quillbar::plasma_widget {

BusNameOwner::BusNameOwner(QObject* parent) : BusNameOwner(QDBusConnection::sessionBus(), parent) {}

BusNameOwner::BusNameOwner(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus), watcher_(QString(), bus, QDBusServiceWatcher::WatchForOwnerChange) {
  connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &BusNameOwner::onOwnerChanged);
}

void BusNameOwner::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  Q_EMIT nameChanged();
  // While QML is still setting the initial properties the name is only stored; componentComplete
  // starts the first round.
  if (complete_) follow();
}

void BusNameOwner::componentComplete() {
  complete_ = true;
  follow();
}

// Subscribes before asking: the daemon answers and signals in the order it
// handles them, so whichever arrives last is the newest owner.
void BusNameOwner::follow() {
  // Raised even when the new name is malformed, so that a reply still out for the old name cannot
  // set an owner.
  ++question_;
  setOwner(QString());
  const bool named = isWellKnownName(name_);
  // An empty name or a unique one such as ":1.42" is not well-known: nothing is watched or asked,
  // and the owner stays empty.
  watcher_.setWatchedServices(named ? QStringList{name_} : QStringList{});
  if (named) askOwner();
}

void BusNameOwner::askOwner() {
  const QDBusMessage call = QDBusMessage::createMethodCall(
                                QString::fromLatin1(bus_names::kDaemon), QString::fromLatin1(bus_names::kDaemonPath),
                                QString::fromLatin1(bus_names::kDaemonInterface), QStringLiteral("GetNameOwner"))
                            << name_;
  auto* reply = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(reply, &QDBusPendingCallWatcher::finished, this, [this, question = question_](QDBusPendingCallWatcher* done) {
    done->deleteLater();
    if (question != question_) return;
    // An error (no owner) leaves the owner unknown: NameOwnerChanged tells
    // when one comes.
    const QDBusPendingReply<QString> answer = *done;
    if (answer.isValid()) setOwner(answer.value());
  });
}

void BusNameOwner::onOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
  if (name == name_) setOwner(newOwner);
}

void BusNameOwner::setOwner(const QString& owner) {
  // The daemon sends an empty new owner when a name is released; it fails this check and so clears
  // owner_.
  const QString unique = isUniqueName(owner) ? owner : QString();
  if (unique == owner_) return;
  owner_ = unique;
  Q_EMIT ownerChanged();
}

}  // namespace quillbar::plasma_widget
