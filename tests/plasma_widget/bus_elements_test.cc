/*
 * Checks BusNameOwner, BusProperty and BusSignal with real D-Bus messages on a private bus. The
 * fixture opens two connections in one process: one carries the element under test, the other
 * plays the remote program whose object answers property reads and counts them. A test configures
 * an element, completes it, changes something on the peer's side and runs the Qt event loop until
 * the element shows the result. Where the point is that nothing happens, it makes a round trip and
 * waits briefly before checking, so that a late message would still be seen.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "bus_name_owner.h"
#include "bus_property.h"
#include "bus_signal.h"
#include "support/case_name.h"
#include "support/private_session_bus.h"

namespace quillbar::plasma_widget {
namespace {

using testing::DescribedCaseName;

// An upper limit, not a delay: the waits end as soon as their condition holds, so only a failing
// test takes this long.
constexpr int kTimeoutMs = 5000;
const QString kPath = QStringLiteral("/StatusNotifierItem");
const QString kInterface = QStringLiteral("org.kde.StatusNotifierItem");

// Another program's object: answers Properties.Get with whatever the test
// set, of whatever type, and counts the calls.
class PeerObject : public QDBusVirtualObject {
 public:
  QVariant value;
  bool answersWithError = false;
  int gets = 0;

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // Returning false leaves the message unhandled, so QtDBus answers it and the count covers
    // property reads alone.
    if (message.member() != QStringLiteral("Get")) return false;
    ++gets;
    // Get is declared to return a D-Bus variant, so the value is wrapped in QDBusVariant;
    // unwrapped, a string would travel as a plain "s" reply.
    connection.send(answersWithError
                        ? message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), {})
                        : message.createReply(QVariant::fromValue(QDBusVariant(value))));
    return true;
  }
  QString introspect(const QString&) const override { return {}; }
};

class BusElementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The connection names must differ, because connectToBus returns the existing connection for a
    // name already in use. Two names give two unique bus addresses, so widget and peer are
    // separate programs as far as the bus can tell.
    widgetBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address(), QStringLiteral("widget")));
    peer_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address(), QStringLiteral("peer")));
    ASSERT_TRUE(widgetBus_->isConnected() && peer_->isConnected());
    ASSERT_TRUE(peer_->registerVirtualObject(kPath, &object_));
  }
  void TearDown() override {
    // The connection holds only a pointer to object_. Dropping the connection names matters too:
    // the next test reuses them and must get fresh connections to its own bus. "impostor" is
    // opened by one test only.
    peer_->unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(QStringLiteral("widget"));
    QDBusConnection::disconnectFromBus(QStringLiteral("peer"));
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
  }
  QString address() const { return QString::fromStdString(bus_.address()); }

  // A property of the peer's object, named as the widget names the label.
  std::unique_ptr<BusProperty> peerProperty(const QString& signature) {
    // All setters run before componentComplete(), as when QML creates an element. The tests expect
    // the first read to follow from completion, so object_.value has to be set beforehand if that
    // read matters.
    auto property = std::make_unique<BusProperty>(*widgetBus_, nullptr);
    property->setService(peer_->baseService());
    property->setPath(kPath);
    property->setInterfaceName(kInterface);
    property->setName(QStringLiteral("XAyatanaLabel"));
    property->setSignature(signature);
    property->componentComplete();
    return property;
  }
  std::unique_ptr<BusSignal> peerSignal(const QString& service, const QString& signature) {
    auto relay = std::make_unique<BusSignal>(*widgetBus_, nullptr);
    relay->setService(service);
    relay->setPath(kPath);
    relay->setInterfaceName(kInterface);
    relay->setMember(QStringLiteral("XAyatanaNewLabel"));
    relay->setSignature(signature);
    relay->componentComplete();
    return relay;
  }
  // A failed ASSERT here returns from this helper only; the calling test carries on.
  static void emitLabel(QDBusConnection& from, const QVariantList& arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("XAyatanaNewLabel"));
    signal.setArguments(arguments);
    ASSERT_TRUE(from.send(signal));
  }
  // A round trip through the bus: whatever the peer sent before has reached
  // the widget's connection once this returns.
  void roundTrip() {
    // The bus keeps the order of messages from one sender to one receiver, so the ping's reply
    // comes behind the peer's earlier signals and replies.
    QDBusMessage ping = QDBusMessage::createMethodCall(
        peer_->baseService(), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    widgetBus_->call(ping, QDBus::Block, kTimeoutMs);
    // The blocking call does not run the event loop, so deliveries queued for objects in this
    // thread are handed over here.
    QCoreApplication::processEvents();
  }

  // Declared first and therefore destroyed last, after both connections.
  testing::PrivateSessionBus bus_;
  std::unique_ptr<QDBusConnection> widgetBus_;
  std::unique_ptr<QDBusConnection> peer_;
  PeerObject object_;
};

TEST_F(BusElementsTest, NameOwnerFollowsTheNamesOwnerWithoutAsking) {
  BusNameOwner owner(*widgetBus_, nullptr);
  owner.setName(QStringLiteral("org.example.quillbar"));
  owner.componentComplete();
  roundTrip();
  EXPECT_EQ(owner.owner(), QString());

  // The spy starts after the ownerless state is settled, so it counts exactly two changes: gaining
  // the owner and losing it.
  QSignalSpy changed(&owner, &BusNameOwner::ownerChanged);
  ASSERT_TRUE(peer_->registerService(QStringLiteral("org.example.quillbar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return owner.owner() == peer_->baseService(); }, kTimeoutMs));
  ASSERT_TRUE(peer_->unregisterService(QStringLiteral("org.example.quillbar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return owner.owner().isEmpty(); }, kTimeoutMs));
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(BusElementsTest, NameOwnerFindsAnOwnerThatCameFirst) {
  // The name is taken before the element exists, so no later ownership change will announce it;
  // the element has to find the current owner itself.
  ASSERT_TRUE(peer_->registerService(QStringLiteral("org.example.quillbar")));
  BusNameOwner owner(*widgetBus_, nullptr);
  owner.setName(QStringLiteral("org.example.quillbar"));
  owner.componentComplete();
  EXPECT_TRUE(QTest::qWaitFor([&] { return owner.owner() == peer_->baseService(); }, kTimeoutMs));
}

struct PropertyCase {
  std::string description;
  QVariant sent;
  QString signature;
  QVariant expected;  // invalid: undefined in QML
};

class BusPropertyTest : public BusElementsTest, public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(BusPropertyTest, HoldsOnlyAValueOfTheExpectedType) {
  object_.value = GetParam().sent;
  auto property = peerProperty(GetParam().signature);
  // One counted read means the peer has got the call, not that the widget has the reply. Without
  // the round trip, the cases expecting an undefined value could pass simply because nothing had
  // arrived yet.
  ASSERT_TRUE(QTest::qWaitFor([&] { return object_.gets == 1; }, kTimeoutMs));
  roundTrip();
  QTest::qWait(50);
  EXPECT_EQ(property->value().isValid(), GetParam().expected.isValid());
  EXPECT_EQ(property->value(), GetParam().expected);
}

// The D-Bus type decides, not the text: "/MenuBar" sent as an object path passes for "o" and is
// held as a string, while the same text sent as a string is refused.
INSTANTIATE_TEST_SUITE_P(
    Values, BusPropertyTest,
    ::testing::Values(
        PropertyCase{"a string as a string", QStringLiteral("Quillar: $3.42"), QStringLiteral("s"),
                     QStringLiteral("Quillar: $3.42")},
        PropertyCase{"a number where a string belongs", 342, QStringLiteral("s"), QVariant()},
        PropertyCase{"a list where a string belongs", QStringList{QStringLiteral("Quillar")}, QStringLiteral("s"),
                     QVariant()},
        PropertyCase{"an object path as its text", QVariant::fromValue(QDBusObjectPath(QStringLiteral("/MenuBar"))),
                     QStringLiteral("o"), QStringLiteral("/MenuBar")},
        PropertyCase{"a string where a path belongs", QStringLiteral("/MenuBar"), QStringLiteral("o"), QVariant()},
        PropertyCase{"a list of strings as a list", QStringList{QStringLiteral("a"), QStringLiteral("b")},
                     QStringLiteral("as"), QStringList{QStringLiteral("a"), QStringLiteral("b")}}),
    DescribedCaseName{});

TEST_F(BusElementsTest, PropertyIsUndefinedAfterAnError) {
  object_.value = QStringLiteral("Quillar: $3.42");
  auto property = peerProperty(QStringLiteral("s"));
  // Waiting for a valid value first makes the later undefined one a real change, not the initial
  // state.
  ASSERT_TRUE(QTest::qWaitFor([&] { return property->value().isValid(); }, kTimeoutMs));
  object_.answersWithError = true;
  property->refresh();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !property->value().isValid(); }, kTimeoutMs));
}

// However many refresh() calls come while a read is out, one more read
// follows it: a peer that floods its signals cannot make the widget flood.
TEST_F(BusElementsTest, PropertyReadsOnceMoreForAnyNumberOfRefreshesDuringARead) {
  object_.value = QStringLiteral("Fetching price...");
  auto property = peerProperty(QStringLiteral("s"));
  object_.value = QStringLiteral("Quillar: $3.42");
  // The loop never returns to the event loop, so the calls pile up behind the first read: 1 + 1 =
  // 2 reads are expected, not 101.
  for (int i = 0; i < 100; ++i) property->refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return property->value() == QStringLiteral("Quillar: $3.42"); }, kTimeoutMs));
  roundTrip();
  // Leaves time for a surplus third read to reach the counter.
  QTest::qWait(100);
  EXPECT_EQ(object_.gets, 2);
}

TEST_F(BusElementsTest, PropertyReadsNothingWhileNoServiceIsNamed) {
  auto property = peerProperty(QStringLiteral("s"));
  // The first read must be counted before the service is cleared; only then does a count still at
  // 1 show that refresh() sent nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return object_.gets == 1; }, kTimeoutMs));
  property->setService(QString());
  EXPECT_FALSE(property->value().isValid());
  property->refresh();
  roundTrip();
  QTest::qWait(50);
  EXPECT_EQ(object_.gets, 1);
}

TEST_F(BusElementsTest, SignalRelaysOnlyTheServicesSignalWithTheExpectedArguments) {
  auto relay = peerSignal(peer_->baseService(), QStringLiteral("ss"));
  QSignalSpy received(relay.get(), &BusSignal::received);
  // The bus handles one connection's messages in order, so whatever the relay requested on the
  // widget's connection is processed before the ping, and before any signal below is sent.
  roundTrip();
  QDBusConnection impostor = QDBusConnection::connectToBus(address(), QStringLiteral("impostor"));
  ASSERT_TRUE(impostor.isConnected());

  emitLabel(*peer_, {342, QStringLiteral("")});                               // wrong types
  emitLabel(*peer_, {QStringLiteral("only one")});                            // too few
  emitLabel(impostor, {QStringLiteral("Impostor: $0"), QStringLiteral("")});  // another sender
  // The good signal goes last, so by the time it arrives the peer's two malformed ones have
  // already been delivered.
  emitLabel(*peer_, {QStringLiteral("Quillar: $3.42"), QStringLiteral("")});
  // wait() reports only emissions that occur while it runs; the count covers one that came
  // earlier.
  ASSERT_TRUE(received.wait(kTimeoutMs) || received.count() > 0);
  roundTrip();
  QTest::qWait(50);
  ASSERT_EQ(received.count(), 1);
  // The relay emits one argument, a list holding the signal's arguments: the first at(0) picks the
  // emission, the second that list.
  EXPECT_EQ(received.at(0).at(0).toList(), (QVariantList{QStringLiteral("Quillar: $3.42"), QStringLiteral("")}));
}

// An empty sender would match every connection's signal.
TEST_F(BusElementsTest, SignalSubscribesToNothingWithoutAService) {
  auto relay = peerSignal(QString(), QStringLiteral("ss"));
  QSignalSpy received(relay.get(), &BusSignal::received);
  // Path, interface, member and argument types all fit, so the missing service alone must keep
  // this signal out.
  emitLabel(*peer_, {QStringLiteral("Quillar: $3.42"), QStringLiteral("")});
  roundTrip();
  QTest::qWait(100);
  EXPECT_EQ(received.count(), 0);
}

}  // namespace
}  // namespace quillbar::plasma_widget

int main(int argc, char** argv) {
  // The application object must exist before any test runs, since the waits and D-Bus deliveries
  // depend on its event loop.
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
