#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDBusConnection>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>

namespace quillbar::plasma_widget {

// One property of another program's object, read with Properties.Get when
// the object is named and again on refresh(), never on a timer. value holds
// what was read only when it has the D-Bus type of signature, and is
// undefined before, after an error and for a value of any other type: the
// peer is anyone's. A refresh() while a read is out sends one more read
// when it is answered, however many came: a peer cannot make it flood.
class BusProperty : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_NAMED_ELEMENT(Property)
  Q_PROPERTY(QString service READ service WRITE setService NOTIFY objectChanged)
  Q_PROPERTY(QString path READ path WRITE setPath NOTIFY objectChanged)
  Q_PROPERTY(QString interfaceName READ interfaceName WRITE setInterfaceName NOTIFY objectChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY objectChanged)
  Q_PROPERTY(QString signature READ signature WRITE setSignature NOTIFY objectChanged)
  Q_PROPERTY(QVariant value READ value NOTIFY valueChanged)

 public:
  explicit BusProperty(QObject* parent = nullptr);
  // For the tests, which bring a bus of their own.
  BusProperty(const QDBusConnection& bus, QObject* parent);

  QString service() const { return service_; }
  void setService(const QString& service) { setPart(service_, service); }
  QString path() const { return path_; }
  void setPath(const QString& path) { setPart(path_, path); }
  QString interfaceName() const { return interfaceName_; }
  void setInterfaceName(const QString& name) { setPart(interfaceName_, name); }
  QString name() const { return name_; }
  void setName(const QString& name) { setPart(name_, name); }
  QString signature() const { return signature_; }
  void setSignature(const QString& signature) { setPart(signature_, signature); }
  QVariant value() const { return value_; }

  Q_INVOKABLE void refresh();

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void objectChanged();
  void valueChanged();

 private:
  void setPart(QString& part, const QString& value);
  bool named() const;
  void read();
  void answered(const QDBusMessage& reply);
  void setValue(const QVariant& value);

  QDBusConnection bus_;
  QString service_;
  QString path_;
  QString interfaceName_;
  QString name_;
  QString signature_;
  QVariant value_;
  bool complete_ = false;
  bool reading_ = false;
  bool readAgain_ = false;
  // Answers about an object named before are stale.
  quint64 object_ = 0;
};

}  // namespace quillbar::plasma_widget
