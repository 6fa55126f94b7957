#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>

namespace quillbar::plasma_widget {

// One signal of another program's object, relayed as received(arguments)
// when it comes from service's owner with the arguments of signature; any
// other is dropped unread. While service is not a bus name nothing is
// subscribed: an empty sender would match every connection's signal.
class BusSignal : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_NAMED_ELEMENT(Signal)
  Q_PROPERTY(QString service READ service WRITE setService NOTIFY subscriptionChanged)
  Q_PROPERTY(QString path READ path WRITE setPath NOTIFY subscriptionChanged)
  Q_PROPERTY(QString interfaceName READ interfaceName WRITE setInterfaceName NOTIFY subscriptionChanged)
  Q_PROPERTY(QString member READ member WRITE setMember NOTIFY subscriptionChanged)
  Q_PROPERTY(QString signature READ signature WRITE setSignature NOTIFY subscriptionChanged)

 public:
  explicit BusSignal(QObject* parent = nullptr);
  // For the tests, which bring a bus of their own.
  BusSignal(const QDBusConnection& bus, QObject* parent);
  ~BusSignal() override;

  QString service() const { return service_; }
  void setService(const QString& service) { setPart(service_, service); }
  QString path() const { return path_; }
  void setPath(const QString& path) { setPart(path_, path); }
  QString interfaceName() const { return interfaceName_; }
  void setInterfaceName(const QString& name) { setPart(interfaceName_, name); }
  QString member() const { return member_; }
  void setMember(const QString& member) { setPart(member_, member); }
  QString signature() const { return signature_; }
  void setSignature(const QString& signature) { setPart(signature_, signature); }

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void subscriptionChanged();
  void received(const QVariantList& arguments);

 private Q_SLOTS:
  void onMessage(const QDBusMessage& message);

 private:
  void setPart(QString& part, const QString& value);
  void subscribe();
  void unsubscribe();

  QDBusConnection bus_;
  QString service_;
  QString path_;
  QString interfaceName_;
  QString member_;
  QString signature_;
  bool complete_ = false;
  bool subscribed_ = false;
};

}  // namespace quillbar::plasma_widget
