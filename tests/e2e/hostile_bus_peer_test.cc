#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/bus_flood.h"
#include "e2e/support/end_to_end_fixture.h"
#include "e2e/support/hostile_watcher.h"
#include "e2e/support/silent_bus_peer.h"
#include "platform/linux/caller_budget.h"
#include "platform/linux/panel/dbus_names.h"
#include "support/address_sanitizer.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::linux_desktop::adoptVariant;
using platform::linux_desktop::CallerBudget;
using platform::linux_desktop::ObjectPointer;
using platform::linux_desktop::VariantPointer;
using ::testing::IsEmpty;
namespace names = platform::linux_desktop::dbus_names;

constexpr char kPriceLabel[] = "Quillar: $3.42";
constexpr std::string_view kPriceEnd = ": $3.42";

long long millisecondsSince(Clock::time_point from) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

// An array of count copies of one element: the same child each time, so
// that a million cost the test a pointer each.
GVariant* repeated(GVariant* element, std::size_t count) {
  VariantPointer child = adoptVariant(element);
  std::vector<GVariant*> children(count, child.get());
  return g_variant_new_array(nullptr, children.data(), children.size());
}

GVariant* repeatedIds(std::int32_t id, std::size_t count) {
  std::vector<std::int32_t> ids(count, id);
  return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ids.data(), ids.size(), sizeof(std::int32_t));
}

GVariant* wholeLayout() { return g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)); }

struct FloodCase {
  const char* description;
  int connections;
  int callsEach;
  const char* path;
  const char* interfaceName;
  const char* method;
  GVariant* (*parameters)(int rowId);
};

class HostileBusPeer : public EndToEndFixture {
 protected:
  // quillbar showing the price, its memory then, and the id of a row
  // without an action.
  void startShowingPrice(const std::string& scenario = "good") {
    startWith(scenario);
    ASSERT_TRUE(pollWithMainLoop([&] { return panel->label().value_or("").ends_with(kPriceEnd); }, 5s));
    priceLabel = *panel->label();
    std::optional<int> row = panel->rowId("Developer: Brannoch");
    ASSERT_TRUE(row.has_value());
    rowId = *row;
    settled = processMemory(quillbar->pid());
  }

  // The label read while whatever was sent before it waits: how long the
  // answer took, or none when it did not come.
  std::optional<long long> timedLabelRead() {
    const Clock::time_point askedAt = Clock::now();
    std::optional<std::string> label = panel->label(20s);
    if (label != priceLabel) return std::nullopt;
    return millisecondsSince(askedAt);
  }

  // Waits up to a few seconds for the resident memory to come back under
  // the bound; the last reading.
  ProcessMemory memoryOnceSettled(long boundKib) {
    ProcessMemory memory = processMemory(quillbar->pid());
    pollWithMainLoop(
        [&] {
          memory = processMemory(quillbar->pid());
          return memory.residentKib <= boundKib;
        },
        5s);
    return memory;
  }

  std::unique_ptr<BusFlood> floodWith(int connections) {
    return std::make_unique<BusFlood>(bus->address(), connections);
  }

  // Ten callers each sending the menu callsEach GetLayout, queued on their
  // connections, which write them as the bus takes them.
  std::unique_ptr<BusFlood> floodTheMenu(int callsEach) {
    auto peer = floodWith(10);
    peer->send(panel->itemBusName(), names::dbusmenu::kObjectPath, names::dbusmenu::kInterface,
               names::dbusmenu::kMethodGetLayout, wholeLayout(), callsEach);
    return peer;
  }

  // Floods the running quillbar and checks that it lives, answers a label
  // read sent after the flood promptly, and gives the memory back.
  void floodAndCheck(const FloodCase& flood);

  std::string priceLabel;
  int rowId = 0;
  ProcessMemory settled;
};

// ---- The watcher's signals ----

struct MistypedSignal {
  const char* description;
  const char* interfaceName;
  const char* signalName;
  GVariant* (*arguments)();
};

TEST_F(HostileBusPeer, AWatcherSignalOfTheWrongTypeIsIgnoredAndTheRightOneStillHeard) {
  HostileWatcher watcher(bus->address());
  ASSERT_NO_FATAL_FAILURE(startShowingPrice());
  ASSERT_TRUE(pollWithMainLoop([&] { return watcher.registrations().size() == 1; }, 5s)) << "no registration";
  const std::string entry = watcher.registrations().front();

  const MistypedSignal signals[] = {
      {"Unregistered with an int", names::status_notifier_watcher::kInterface,
       names::status_notifier_watcher::kSignalItemUnregistered, [] { return g_variant_new("(i)", 7); }},
      {"Unregistered with nothing", names::status_notifier_watcher::kInterface,
       names::status_notifier_watcher::kSignalItemUnregistered, [] { return g_variant_new("()"); }},
      {"Unregistered with two names", names::status_notifier_watcher::kInterface,
       names::status_notifier_watcher::kSignalItemUnregistered, [] { return g_variant_new("(ss)", "a", "b"); }},
      {"Unregistered with a list", names::status_notifier_watcher::kInterface,
       names::status_notifier_watcher::kSignalItemUnregistered,
       [] { return g_variant_new("(@as)", g_variant_new_strv(nullptr, 0)); }},
      {"PropertiesChanged with an int", names::freedesktop::kPropertiesInterface,
       names::freedesktop::kSignalPropertiesChanged, [] { return g_variant_new("(i)", 7); }},
      {"PropertiesChanged with the interface alone", names::freedesktop::kPropertiesInterface,
       names::freedesktop::kSignalPropertiesChanged,
       [] { return g_variant_new("(s)", names::status_notifier_watcher::kInterface); }},
      {"PropertiesChanged listing the items as an int", names::freedesktop::kPropertiesInterface,
       names::freedesktop::kSignalPropertiesChanged,
       [] {
         GVariantBuilder changed;
         g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
         g_variant_builder_add(&changed, "{sv}", names::status_notifier_watcher::kPropertyRegisteredItems,
                               g_variant_new_int32(5));
         return g_variant_new("(sa{sv}as)", names::status_notifier_watcher::kInterface, &changed, nullptr);
       }},
  };
  for (const MistypedSignal& signal : signals) {
    watcher.emit(signal.interfaceName, signal.signalName, signal.arguments());
    EXPECT_EQ(panel->label(), kPriceLabel) << signal.description;
  }
  EXPECT_FALSE(quillbar->exitStatus().has_value()) << "quillbar ended";
  EXPECT_EQ(watcher.registrations().size(), 1u) << "a mistyped signal read as the item leaving";

  // The signal as the protocol types it, naming this item, still counts:
  // the item registers again (after a second, the first back-off).
  watcher.emit(names::status_notifier_watcher::kInterface, names::status_notifier_watcher::kSignalItemUnregistered,
               g_variant_new("(s)", entry.c_str()));
  EXPECT_TRUE(pollWithMainLoop([&] { return watcher.registrations().size() == 2; }, 5s)) << "not registered again";
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
}

// Each invalidation of the watcher's list asks quillbar to read it again:
// a watcher that sends thousands gets a read at a time, not thousands.
TEST_F(HostileBusPeer, AWatcherFloodingInvalidationsGetsOneListReadAtATime) {
  HostileWatcher watcher(bus->address());
  ASSERT_NO_FATAL_FAILURE(startShowingPrice());
  ASSERT_TRUE(pollWithMainLoop([&] { return watcher.registrations().size() == 1; }, 5s)) << "no registration";
  const std::string entry = watcher.registrations().front();
  const gchar* invalidated[] = {names::status_notifier_watcher::kPropertyRegisteredItems, nullptr};
  watcher.emit(names::freedesktop::kPropertiesInterface, names::freedesktop::kSignalPropertiesChanged,
               g_variant_new("(s@a{sv}^as)", names::status_notifier_watcher::kInterface,
                             g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0), invalidated),
               2000);
  // Handled in order: once quillbar registers again for this last signal,
  // it has made every read the invalidations made it make.
  watcher.emit(names::status_notifier_watcher::kInterface, names::status_notifier_watcher::kSignalItemUnregistered,
               g_variant_new("(s)", entry.c_str()));
  ASSERT_TRUE(pollWithMainLoop([&] { return watcher.registrations().size() == 2; }, 10s)) << "not registered again";
  EXPECT_GE(watcher.propertyReads(), 1);
  EXPECT_LE(watcher.propertyReads(), 50);
  EXPECT_FALSE(quillbar->exitStatus().has_value()) << "quillbar ended";
  std::printf("2,000 invalidations of the list: %d reads\n", watcher.propertyReads());
}

// ---- Floods of calls ----

class HostileFlood : public HostileBusPeer, public ::testing::WithParamInterface<FloodCase> {};

// What quillbar may hold once a flood is over, above what it held before:
// generous against the few MiB a flood leaves, far below the hundreds of
// MiB, or the lost connection, a flood made before.
constexpr long kMemoryAfterFloodKib = 24 * 1024;
// AddressSanitizer's allocator keeps what is freed in its quarantine and
// ignores malloc_trim: under it, the memory given back is not checked.
constexpr bool kMemoryIsGivenBack = !kUnderAddressSanitizer;
// How long a label read sent after a flood may wait for its answer:
// generous on two loaded cores, far below the minutes a flood took before.
constexpr long long kPromptAnswerMilliseconds = 5000;

void HostileBusPeer::floodAndCheck(const FloodCase& flood) {
  auto peer = floodWith(flood.connections);

  const Clock::time_point sentAt = Clock::now();
  peer->send(panel->itemBusName(), flood.path, flood.interfaceName, flood.method, flood.parameters(rowId),
             flood.callsEach);
  ASSERT_TRUE(peer->waitUntilRead(panel->itemBusName())) << "quillbar did not read the flood";
  const long long sendingMs = millisecondsSince(sentAt);
  std::optional<long long> answeredMs = timedLabelRead();
  const long long overMs = millisecondsSince(sentAt);
  const ProcessMemory after = kMemoryIsGivenBack ? memoryOnceSettled(settled.residentKib + kMemoryAfterFloodKib)
                                                 : processMemory(quillbar->pid());

  ASSERT_FALSE(quillbar->exitStatus().has_value()) << "quillbar ended with status " << *quillbar->exitStatus();
  ASSERT_TRUE(answeredMs.has_value()) << "no label during the flood";
  EXPECT_LE(*answeredMs, kPromptAnswerMilliseconds);
  if (kMemoryIsGivenBack) {
    EXPECT_LE(after.residentKib, settled.residentKib + kMemoryAfterFloodKib);
  }
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
  std::printf(
      "%s: read by quillbar in %lld ms, label answered %lld ms later, over after %lld ms; RSS %ld KiB before, "
      "%ld KiB after, peak %ld KiB\n",
      flood.description, sendingMs, *answeredMs, overMs, settled.residentKib, after.residentKib, after.peakResidentKib);
}

TEST_P(HostileFlood, QuillbarLivesAnswersPromptlyAndGivesTheMemoryBack) {
  ASSERT_TRUE(bus->startWatcher());
  ASSERT_NO_FATAL_FAILURE(startShowingPrice());
  floodAndCheck(GetParam());
}

// quillbar's largest reply: GetAll of the item once the service has sent
// a name far longer than quillbar shows, which carries the longest name it
// shows three times (Title, ToolTip, label) beside the coin's pixmaps.
TEST_F(HostileBusPeer, GetAllWithTheLongestNameLeavesNothingBehind) {
  ASSERT_TRUE(bus->startWatcher());
  ASSERT_NO_FATAL_FAILURE(startShowingPrice("huge-name"));
  ObjectPointer<GDBusConnection> reader = bus->connect();
  VariantPointer reply = adoptVariant(
      g_dbus_connection_call_sync(reader.get(), panel->itemBusName().c_str(), names::status_notifier_item::kObjectPath,
                                  names::freedesktop::kPropertiesInterface, names::freedesktop::kMethodGetAll,
                                  g_variant_new("(s)", names::status_notifier_item::kInterface), nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, 5'000, nullptr, nullptr));
  ASSERT_TRUE(reply);
  const gsize replyBytes = g_variant_get_size(reply.get());
  // Far above the menu's replies and the budget's count of them.
  EXPECT_GE(replyBytes, 10'000u);
  std::printf("GetAll of the item with the longest name: %zu bytes\n", replyBytes);
  floodAndCheck({"20,000 GetAll of the item with the longest name", 1, 20'000, names::status_notifier_item::kObjectPath,
                 names::freedesktop::kPropertiesInterface, names::freedesktop::kMethodGetAll,
                 [](int) { return g_variant_new("(s)", names::status_notifier_item::kInterface); }});
}

// ---- Large messages no handler of quillbar's sees ----

struct UnhandledMessage {
  const char* description;
  GDBusMessageType type;
  GVariant* (*body)();
};

class UnhandledLargeMessage : public HostileBusPeer, public ::testing::WithParamInterface<UnhandledMessage> {};

GVariant* millionStrings() {
  return g_variant_new("(ii@as)", 0, -1, repeated(g_variant_new_string("label"), 1'000'000));
}

// GDBus answers the call itself, or drops the signal nobody listens to,
// without a handler of quillbar's ever running: the memory of its values
// goes back all the same, with no call of quillbar's own methods to prompt
// it.
TEST_P(UnhandledLargeMessage, IsGivenBackWithoutAnotherCall) {
  ASSERT_TRUE(bus->startWatcher());
  ASSERT_NO_FATAL_FAILURE(startShowingPrice());
  ObjectPointer<GDBusConnection> sender = bus->connect();
  // Long enough after the last call quillbar handled that nothing of it is
  // left to prompt a trim.
  const Clock::time_point lastHandled = Clock::now();
  pollWithMainLoop([&] { return Clock::now() - lastHandled >= 3s; }, 5s);
  const UnhandledMessage& sent = GetParam();
  ObjectPointer<GDBusMessage> message(
      sent.type == G_DBUS_MESSAGE_TYPE_SIGNAL
          ? g_dbus_message_new_signal("/no/such/object", "org.example.Nobody", "Noise")
          : g_dbus_message_new_method_call(panel->itemBusName().c_str(), "/no/such/object", names::dbusmenu::kInterface,
                                           names::dbusmenu::kMethodGetLayout));
  g_dbus_message_set_destination(message.get(), panel->itemBusName().c_str());
  g_dbus_message_set_body(message.get(), sent.body());
  g_dbus_message_set_flags(message.get(), G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
  ASSERT_TRUE(
      g_dbus_connection_send_message(sender.get(), message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr));
  // A Ping, which GDBus answers itself, comes back once the message is read.
  VariantPointer pong = adoptVariant(g_dbus_connection_call_sync(sender.get(), panel->itemBusName().c_str(), "/",
                                                                 "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                                                 G_DBUS_CALL_FLAGS_NONE, 60'000, nullptr, nullptr));
  ASSERT_TRUE(pong) << "quillbar did not read the message";
  const ProcessMemory after = kMemoryIsGivenBack ? memoryOnceSettled(settled.residentKib + kMemoryAfterFloodKib)
                                                 : processMemory(quillbar->pid());

  ASSERT_FALSE(quillbar->exitStatus().has_value()) << "quillbar ended with status " << *quillbar->exitStatus();
  if (kMemoryIsGivenBack) {
    EXPECT_LE(after.residentKib, settled.residentKib + kMemoryAfterFloodKib);
  }
  EXPECT_EQ(panel->label(), priceLabel);
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
  std::printf("%s: RSS %ld KiB before, %ld KiB after, peak %ld KiB\n", sent.description, settled.residentKib,
              after.residentKib, after.peakResidentKib);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, UnhandledLargeMessage,
    ::testing::Values(UnhandledMessage{"a call of a million strings to an object quillbar does not have",
                                       G_DBUS_MESSAGE_TYPE_METHOD_CALL, millionStrings},
                      UnhandledMessage{"a call of 200,000 events to an object quillbar does not have",
                                       G_DBUS_MESSAGE_TYPE_METHOD_CALL,
                                       [] {
                                         GVariant* click =
                                             g_variant_new("(isvu)", 1, "clicked", g_variant_new_int32(0), 0u);
                                         return g_variant_new("(@a(isvu))", repeated(click, 200'000));
                                       }},
                      UnhandledMessage{"a signal of a million strings nobody listens to", G_DBUS_MESSAGE_TYPE_SIGNAL,
                                       millionStrings}),
    DescribedCaseName{});

// ---- The budget of each caller ----

// Calls of one connection, each answered (with a reply or an error from
// the other end) or timed out, as they come back.
class CountedCalls {
 public:
  explicit CountedCalls(GDBusConnection* connection) : connection_(connection) {}

  void call(const std::string& destination, const char* path, const char* interface, const char* method,
            GVariant* parameters, std::chrono::milliseconds timeout) {
    ++sent_;
    g_dbus_connection_call(connection_, destination.c_str(), path, interface, method, parameters, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, static_cast<int>(timeout.count()), nullptr, &CountedCalls::onDone,
                           this);
  }
  bool allBack() const { return answered + timedOut + failed == sent_; }

  int answered = 0;
  int timedOut = 0;
  int failed = 0;

 private:
  static void onDone(GObject* connection, GAsyncResult* result, gpointer calls) {
    auto* self = static_cast<CountedCalls*>(calls);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    if (reply != nullptr || g_dbus_error_is_remote_error(error)) {
      if (reply != nullptr) g_variant_unref(reply);
      if (error != nullptr) g_error_free(error);
      ++self->answered;
    } else {
      ++(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ? self->timedOut : self->failed);
      g_error_free(error);
    }
  }

  GDBusConnection* connection_;
  int sent_ = 0;
};

struct QuickCall {
  const char* description;
  const char* path;
  const char* interfaceName;
  const char* method;
  GVariant* (*parameters)();
};

class CallerPastItsBudget : public HostileBusPeer, public ::testing::WithParamInterface<QuickCall> {};

// The main loop is held by one slow call (200,000 events) while the same
// caller's next thousand come in: quillbar takes no more of them than the
// budget allows (its burst, and its rate for the moment they take to come),
// whoever answers them, lets the rest time out, answers another caller
// meanwhile, and answers the first again once its calls are done.
TEST_P(CallerPastItsBudget, IsLeftUnansweredAndOthersAreNot) {
  ASSERT_TRUE(bus->startWatcher());
  ASSERT_NO_FATAL_FAILURE(startShowingPrice());
  const QuickCall& sent = GetParam();
  ObjectPointer<GDBusConnection> caller = bus->connect();
  CountedCalls slow(caller.get());
  CountedCalls quick(caller.get());
  GVariant* click = g_variant_new("(isvu)", rowId, "clicked", g_variant_new_int32(0), 0u);
  slow.call(panel->itemBusName(), names::dbusmenu::kObjectPath, names::dbusmenu::kInterface,
            names::dbusmenu::kMethodEventGroup, g_variant_new("(@a(isvu))", repeated(click, 200'000)), 30s);
  constexpr int kQuickCalls = 1'000;
  for (int call = 0; call < kQuickCalls; ++call) {
    quick.call(panel->itemBusName(), sent.path, sent.interfaceName, sent.method, sent.parameters(), 5s);
  }
  EXPECT_TRUE(timedLabelRead().has_value()) << "another caller was not answered";
  ASSERT_TRUE(pollWithMainLoop([&] { return slow.allBack() && quick.allBack(); }, 30s));

  EXPECT_EQ(slow.answered, 1);
  EXPECT_GE(quick.answered, 1);
  EXPECT_LE(quick.answered, static_cast<int>(CallerBudget::kCallsPerCaller + CallerBudget::kCallsPerSecond));
  EXPECT_EQ(quick.timedOut, kQuickCalls - quick.answered);
  EXPECT_EQ(quick.failed, 0);
  CountedCalls again(caller.get());
  again.call(panel->itemBusName(), names::status_notifier_item::kObjectPath, names::freedesktop::kPropertiesInterface,
             names::freedesktop::kMethodGetAll, g_variant_new("(s)", names::status_notifier_item::kInterface), 5s);
  ASSERT_TRUE(pollWithMainLoop([&] { return again.allBack(); }, 10s));
  EXPECT_EQ(again.answered, 1) << "the caller's budget was not given back";
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
  std::printf("1,000 of %s behind a slow call: %d answered, %d timed out\n", sent.description, quick.answered,
              quick.timedOut);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CallerPastItsBudget,
    ::testing::Values(QuickCall{"GetAll of the item", names::status_notifier_item::kObjectPath,
                                names::freedesktop::kPropertiesInterface, names::freedesktop::kMethodGetAll,
                                [] { return g_variant_new("(s)", names::status_notifier_item::kInterface); }},
                      QuickCall{"Ping, which GDBus answers", "/", "org.freedesktop.DBus.Peer", "Ping",
                                []() -> GVariant* { return nullptr; }},
                      QuickCall{"Introspect of the menu, which GDBus answers", names::dbusmenu::kObjectPath,
                                "org.freedesktop.DBus.Introspectable", "Introspect",
                                []() -> GVariant* { return nullptr; }},
                      QuickCall{"a call to an object quillbar does not have", "/no/such/object",
                                names::dbusmenu::kInterface, names::dbusmenu::kMethodGetLayout,
                                [] { return wholeLayout(); }}),
    DescribedCaseName{});

// GDBus sends no reply to a call that asks for none: were such calls held
// until their reply, a caller would use its budget up for good.
TEST_F(HostileBusPeer, CallsThatAskForNoReplyGiveTheBudgetBack) {
  ASSERT_TRUE(bus->startWatcher());
  ASSERT_NO_FATAL_FAILURE(startShowingPrice());
  ObjectPointer<GDBusConnection> caller = bus->connect();
  for (std::size_t sent = 0; sent < 2 * CallerBudget::kCallsPerCaller; ++sent) {
    ObjectPointer<GDBusMessage> call(
        g_dbus_message_new_method_call(panel->itemBusName().c_str(), names::status_notifier_item::kObjectPath,
                                       names::freedesktop::kPropertiesInterface, names::freedesktop::kMethodGetAll));
    g_dbus_message_set_body(call.get(), g_variant_new("(s)", names::status_notifier_item::kInterface));
    g_dbus_message_set_flags(call.get(), G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
    ASSERT_TRUE(
        g_dbus_connection_send_message(caller.get(), call.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr));
  }
  // Asked again until the rate lets one through, a second at most.
  VariantPointer reply;
  for (int attempt = 0; attempt < 40 && !reply; ++attempt) {
    reply = adoptVariant(g_dbus_connection_call_sync(
        caller.get(), panel->itemBusName().c_str(), names::status_notifier_item::kObjectPath,
        names::freedesktop::kPropertiesInterface, names::freedesktop::kMethodGetAll,
        g_variant_new("(s)", names::status_notifier_item::kInterface), nullptr, G_DBUS_CALL_FLAGS_NONE, 250, nullptr,
        nullptr));
  }
  EXPECT_TRUE(reply) << "the caller's budget was not given back";
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
}

// Every reply to a caller that never reads waits in the bus daemon, not in
// quillbar: quillbar's memory stays as it was, and others are answered.
TEST_F(HostileBusPeer, ACallerThatNeverReadsLeavesQuillbarAsItWas) {
  ASSERT_TRUE(bus->startWatcher());
  ASSERT_NO_FATAL_FAILURE(startShowingPrice("huge-name"));
  SilentBusPeer silent(bus->address());
  // About 240 MB of replies, quillbar's largest.
  silent.send(panel->itemBusName(), names::status_notifier_item::kObjectPath, names::freedesktop::kPropertiesInterface,
              names::freedesktop::kMethodGetAll, g_variant_new("(s)", names::status_notifier_item::kInterface), 20'000);
  // Sent after the bus has read the flood, so answered after it.
  std::optional<long long> answeredMs = timedLabelRead();
  const ProcessMemory after = kMemoryIsGivenBack ? memoryOnceSettled(settled.residentKib + kMemoryAfterFloodKib)
                                                 : processMemory(quillbar->pid());

  ASSERT_FALSE(quillbar->exitStatus().has_value()) << "quillbar ended with status " << *quillbar->exitStatus();
  ASSERT_TRUE(answeredMs.has_value()) << "no label after the flood";
  if (kMemoryIsGivenBack) {
    EXPECT_LE(after.residentKib, settled.residentKib + kMemoryAfterFloodKib);
  }
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
  std::printf(
      "20,000 GetAll from a caller that never reads: label answered %lld ms after; RSS %ld KiB before, "
      "%ld KiB after, peak %ld KiB\n",
      *answeredMs, settled.residentKib, after.residentKib, after.peakResidentKib);
}

// Ten callers flood at once: the label read and the Quit of another caller
// are answered while the flood is still coming in. Under AddressSanitizer,
// GDBus's worker reads the flood several times slower than a release build
// does (on 2 CPUs the label then took over 5 s): there the run looks for
// memory errors on these paths, and the release builds for the time.
TEST_F(HostileBusPeer, ManyCallersAtOnceHoldUpNeitherTheLabelNorQuit) {
  const std::chrono::seconds bound = kUnderAddressSanitizer ? 30s : 5s;
  ASSERT_TRUE(bus->startWatcher());
  ASSERT_NO_FATAL_FAILURE(startShowingPrice());
  std::optional<int> quitRow = panel->rowId("Quit");
  ASSERT_TRUE(quitRow.has_value());
  // The reads below come while the flood goes on.
  auto peer = floodTheMenu(20'000);

  // For comparison: the bus daemon's own answer meanwhile.
  ObjectPointer<GDBusConnection> other = bus->connect();
  Clock::time_point askedAt = Clock::now();
  VariantPointer busId = adoptVariant(
      g_dbus_connection_call_sync(other.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 20'000, nullptr, nullptr));
  const long long busMs = millisecondsSince(askedAt);
  askedAt = Clock::now();
  std::optional<std::string> label = panel->label(bound);
  const long long labelMs = millisecondsSince(askedAt);
  EXPECT_EQ(label, priceLabel) << "no label within " << bound.count() << " s of the flood";
  // The click's reply may wait behind the flood's at the bus when the
  // process ends: what counts is that it ends.
  const Clock::time_point quitAt = Clock::now();
  const bool clickAnswered = panel->clickRow(*quitRow, bound);
  EXPECT_TRUE(quillbar->waitForExit(bound)) << "still running " << bound.count() << " s after Quit";
  const long long quitMs = millisecondsSince(quitAt);
  EXPECT_EQ(quillbar->exitStatus(), 0);
  std::printf(
      "10 callers each sending 20,000 GetLayout: the bus answered in %lld ms, the label after %lld ms; ended %lld "
      "ms after Quit (click %s)\n",
      busMs, labelMs, quitMs, clickAnswered ? "answered" : "unanswered");
}

INSTANTIATE_TEST_SUITE_P(
    Floods, HostileFlood,
    ::testing::Values(
        FloodCase{"a million repeats of one id in GetGroupProperties", 1, 1, names::dbusmenu::kObjectPath,
                  names::dbusmenu::kInterface, names::dbusmenu::kMethodGetGroupProperties,
                  [](int row) {
                    return g_variant_new("(@ai@as)", repeatedIds(row, 1'048'577), g_variant_new_strv(nullptr, 0));
                  }},
        FloodCase{
            "a million property names in GetLayout", 1, 1, names::dbusmenu::kObjectPath, names::dbusmenu::kInterface,
            names::dbusmenu::kMethodGetLayout,
            [](int) { return g_variant_new("(ii@as)", 0, -1, repeated(g_variant_new_string("label"), 1'000'000)); }},
        FloodCase{"EventGroup with 200,000 clicks on one row", 1, 1, names::dbusmenu::kObjectPath,
                  names::dbusmenu::kInterface, names::dbusmenu::kMethodEventGroup,
                  [](int row) {
                    GVariant* click = g_variant_new("(isvu)", row, "clicked", g_variant_new_int32(0), 0u);
                    return g_variant_new("(@a(isvu))", repeated(click, 200'000));
                  }},
        FloodCase{"20,000 GetAll of the item", 1, 20'000, names::status_notifier_item::kObjectPath,
                  names::freedesktop::kPropertiesInterface, names::freedesktop::kMethodGetAll,
                  [](int) { return g_variant_new("(s)", names::status_notifier_item::kInterface); }},
        FloodCase{"20,000 calls to an object quillbar does not have", 1, 20'000, "/no/such/object",
                  names::dbusmenu::kInterface, names::dbusmenu::kMethodGetLayout, [](int) { return wholeLayout(); }},
        FloodCase{"20,000 GetAll of the menu", 1, 20'000, names::dbusmenu::kObjectPath,
                  names::freedesktop::kPropertiesInterface, names::freedesktop::kMethodGetAll,
                  [](int) { return g_variant_new("(s)", names::dbusmenu::kInterface); }},
        FloodCase{"10 clients each sending 2,000 GetLayout", 10, 2'000, names::dbusmenu::kObjectPath,
                  names::dbusmenu::kInterface, names::dbusmenu::kMethodGetLayout, [](int) { return wholeLayout(); }}),
    DescribedCaseName{});

// ---- Ending during a flood ----

enum class StopBy { Quit, Sigterm };

struct StopCase {
  const char* description;
  StopBy stopBy;
};

class StopDuringFlood : public HostileBusPeer, public ::testing::WithParamInterface<StopCase> {};

// The click waits behind the flood at the bus and in quillbar, for as long
// as the bus takes to pass the flood on; from the moment quillbar takes
// it (its reply, or the bus saying quillbar left without one, comes back),
// the process ends within a second.
TEST_P(StopDuringFlood, EndsWithinASecond) {
  ASSERT_TRUE(bus->startWatcher());
  ASSERT_NO_FATAL_FAILURE(startShowingPrice());
  std::optional<int> quitRow = panel->rowId("Quit");
  ASSERT_TRUE(quitRow.has_value());
  auto peer = floodTheMenu(2'000);
  // On the bus, not yet read: the stop comes while the flood goes on.
  peer->flush();

  const Clock::time_point stoppedAt = Clock::now();
  bool clickAnswered = false;
  if (GetParam().stopBy == StopBy::Quit) {
    clickAnswered = panel->clickRow(*quitRow, 20s);
  } else {
    quillbar->sendSignal(SIGTERM);
  }
  const long long takenMs = millisecondsSince(stoppedAt);
  ASSERT_TRUE(quillbar->waitForExit(5s)) << "still running 5 s after";
  const long long endedMs = millisecondsSince(stoppedAt);
  EXPECT_EQ(quillbar->exitStatus(), 0);
  EXPECT_LE(endedMs - takenMs, 1000);
  EXPECT_LE(takenMs, 10'000) << "the stop waited for the whole flood";
  std::printf(
      "%s: taken after %lld ms%s, the process ended %lld ms after it was sent\n", GetParam().description, takenMs,
      GetParam().stopBy == StopBy::Quit ? (clickAnswered ? ", click answered" : ", click unanswered") : "", endedMs);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopDuringFlood,
                         ::testing::Values(StopCase{"Quit", StopBy::Quit}, StopCase{"SIGTERM", StopBy::Sigterm}),
                         DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
