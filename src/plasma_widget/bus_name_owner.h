#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>

namespace quillbar::plasma_widget {

// The unique name of the session bus connection that owns a well-known name,
// "" while none does. It follows the bus daemon's NameOwnerChanged for that
// name alone and asks GetNameOwner once per name: nothing is polled.
class BusNameOwner : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_NAMED_ELEMENT(NameOwner)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QString owner READ owner NOTIFY ownerChanged)

 public:
  explicit BusNameOwner(QObject* parent = nullptr);
  // For the tests, which bring a bus of their own.
  BusNameOwner(const QDBusConnection& bus, QObject* parent);

  QString name() const { return name_; }
  void setName(const QString& name);
  QString owner() const { return owner_; }

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void nameChanged();
  void ownerChanged();

 private:
  void follow();
  void askOwner();
  void setOwner(const QString& owner);
  void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

  QDBusConnection bus_;
  QDBusServiceWatcher watcher_;
  QString name_;
  QString owner_;
  bool complete_ = false;
  // Replies to an earlier name's question are stale.
  quint64 question_ = 0;
};

}  // namespace quillbar::plasma_widget
