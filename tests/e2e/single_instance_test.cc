// One item in the panel however often quillbar is started: a start that
// finds another quillbar's item on the session bus says so and ends with
// status 0, adding nothing; a start that finds quillbar's name held by a
// program with no quillbar item says what it found and fails; a start after
// the first one ended, however it ended, or while it ends, shows its item.
// The text bars each run their own.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/end_to_end_fixture.h"
#include "platform/linux/panel/dbus_names.h"
#include "support/case_name.h"
#include "support/test_bus_client.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using platform::linux_desktop::ObjectPointer;
using platform::linux_desktop::VariantPointer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace names = platform::linux_desktop::dbus_names;
namespace bus_names = names::freedesktop;
namespace item_names = names::status_notifier_item;
namespace application_names = names::application;

constexpr char kAlreadyRunningLine[] =
    "quillbar: already running: another quillbar's item is on this session bus, and this start adds none";
constexpr char kLabel[] = "Quillar: $3.42";

// The real watcher, the fixture, and a record of the bus's names changing
// owner from before the first start.
class OneItem : public EndToEndFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus->startWatcher());
    busSignals_ = std::make_unique<TestBusClient>(bus->connect());
    busSignals_->recordSignals(bus_names::kInterface, bus_names::kObjectPath);
    ASSERT_NO_FATAL_FAILURE(startFixture("good"));
  }

  // How many items were ever made, by the item's own bus name, which a
  // process takes as it puts an item on the bus, before it registers it.
  // (The real watcher sends no signal for a registration.) Signals of a
  // start that just ended are given time to arrive.
  long itemsMade() {
    runMainLoopFor(200ms);
    return std::count_if(busSignals_->signals().begin(), busSignals_->signals().end(),
                         [](const TestBusClient::Signal& signal) {
                           const char* name = nullptr;
                           const char* newOwner = nullptr;
                           if (signal.name != bus_names::kSignalNameOwnerChanged) return false;
                           g_variant_get(signal.parameters.get(), "(&s&s&s)", &name, nullptr, &newOwner);
                           return std::string_view(name).starts_with(item_names::kBusNamePrefix) && *newOwner != 0;
                         });
  }

  // The watcher's entry for the item of the process this client reads.
  static std::string entryOf(PanelClient& client) { return client.itemBusName() + item_names::kObjectPath; }

  bool watcherListsOnly(const std::string& entry) {
    return pollWithMainLoop([&] { return panel->registeredItems() == std::vector<std::string>{entry}; }, 2s);
  }

  // The owner of quillbar's name and those in line for it.
  std::size_t queuedOwners() {
    TestBusClient::Reply queue =
        busSignals_->call(bus_names::kBusName, bus_names::kObjectPath, bus_names::kInterface,
                          bus_names::kMethodListQueuedOwners, g_variant_new("(s)", application_names::kBusName));
    if (!queue.ok()) return 0;
    VariantPointer owners(g_variant_get_child_value(queue.value.get(), 0));
    return g_variant_n_children(owners.get());
  }

  // quillbar's item up, with its price, and in the watcher's list.
  void startFirst() {
    ASSERT_NO_FATAL_FAILURE(startWithoutFixture());
    ASSERT_TRUE(labelBecomes(kLabel));
    ASSERT_TRUE(watcherListsOnly(entryOf(*panel))) << ::testing::PrintToString(panel->registeredItems());
  }

 private:
  std::unique_ptr<TestBusClient> busSignals_;
};

TEST_F(OneItem, EachStartWhileTheItemIsUpSaysSoEndsWithStatusZeroAndAddsNothing) {
  ASSERT_NO_FATAL_FAILURE(startFirst());
  const std::string firstEntry = entryOf(*panel);

  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    std::unique_ptr<ChildProcess> again = launch({executable});
    ASSERT_TRUE(again->waitForExit(5s)) << "the second start still runs";
    EXPECT_EQ(again->exitStatus(), 0);
    EXPECT_THAT(complaints(*again), ElementsAre(kAlreadyRunningLine));
    EXPECT_THAT(again->outputTexts(), IsEmpty());
  }
  // Not even for a moment: the first item is the only one there was.
  EXPECT_EQ(itemsMade(), 1);
  EXPECT_EQ(panel->registeredItems(), std::vector<std::string>{firstEntry});
  EXPECT_FALSE(quillbar->exitStatus().has_value());
  EXPECT_EQ(panel->label(), kLabel);
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
}

enum class EndBy { Quit, Sigterm, Sigkill };

struct EndCase {
  const char* description;
  EndBy endBy;
};

class AfterTheFirstEnds : public OneItem, public ::testing::WithParamInterface<EndCase> {};

// SIGKILL stands for a crash too: either way the kernel, not quillbar,
// closes its connection to the bus.
TEST_P(AfterTheFirstEnds, TheNextStartShowsItsItemAtOnce) {
  ASSERT_NO_FATAL_FAILURE(startFirst());
  switch (GetParam().endBy) {
    case EndBy::Quit:
      ASSERT_TRUE(panel->click("Quit"));
      break;
    case EndBy::Sigterm:
      quillbar->sendSignal(SIGTERM);
      break;
    case EndBy::Sigkill:
      quillbar->sendSignal(SIGKILL);
      break;
  }
  ASSERT_TRUE(quillbar->waitForExit(5s));

  std::unique_ptr<ChildProcess> next = launch({executable});
  PanelClient nextPanel(bus->address(), next->pid());
  EXPECT_TRUE(pollWithMainLoop([&] { return nextPanel.label(200ms) == kLabel; }, 5s)) << "no item";
  EXPECT_TRUE(watcherListsOnly(entryOf(nextPanel))) << ::testing::PrintToString(panel->registeredItems());
  EXPECT_FALSE(next->exitStatus().has_value());
  EXPECT_THAT(complaints(*next), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(FirstEnded, AfterTheFirstEnds,
                         ::testing::Values(EndCase{"Quit", EndBy::Quit}, EndCase{"SIGTERM", EndBy::Sigterm},
                                           EndCase{"SIGKILL", EndBy::Sigkill}),
                         DescribedCaseName{});

// As the autostart entry and the user unit may start it in the same moment.
TEST_F(OneItem, OfTwoStartsAtOnceExactlyOneShowsItsItem) {
  std::vector<std::unique_ptr<ChildProcess>> starts;
  starts.push_back(launch({executable}));
  starts.push_back(launch({executable}));
  ASSERT_TRUE(pollWithMainLoop([&] { return starts[0]->exitStatus() || starts[1]->exitStatus(); }, 5s))
      << "neither start ended";
  const std::size_t endedIndex = starts[0]->exitStatus() ? 0 : 1;
  ChildProcess& ended = *starts[endedIndex];
  ChildProcess& shown = *starts[1 - endedIndex];
  EXPECT_EQ(ended.exitStatus(), 0);
  EXPECT_THAT(complaints(ended), ElementsAre(kAlreadyRunningLine));

  panel = std::make_unique<PanelClient>(bus->address(), shown.pid());
  EXPECT_TRUE(pollWithMainLoop([&] { return panel->label(200ms) == kLabel; }, 5s)) << "no item";
  EXPECT_TRUE(watcherListsOnly(entryOf(*panel))) << ::testing::PrintToString(panel->registeredItems());
  EXPECT_EQ(itemsMade(), 1);
  EXPECT_FALSE(shown.exitStatus().has_value());
  EXPECT_THAT(complaints(shown), IsEmpty());
}

TEST_F(OneItem, TextBarsRunBesideTheItemAndBesideEachOther) {
  ASSERT_NO_FATAL_FAILURE(startFirst());
  std::vector<std::unique_ptr<ChildProcess>> bars;
  bars.push_back(launch({executable, "--bar=plain"}));
  bars.push_back(launch({executable, "--bar=waybar"}));
  auto showsPrice = [](const ChildProcess& bar) {
    return std::any_of(bar.outputTexts().begin(), bar.outputTexts().end(),
                       [](const std::string& line) { return line.find(kLabel) != std::string::npos; });
  };
  EXPECT_TRUE(pollWithMainLoop([&] { return showsPrice(*bars[0]) && showsPrice(*bars[1]); }, 5s))
      << ::testing::PrintToString(bars[0]->outputTexts()) << ::testing::PrintToString(bars[1]->outputTexts());
  for (const auto& bar : bars) {
    EXPECT_FALSE(bar->exitStatus().has_value());
    EXPECT_THAT(complaints(*bar), IsEmpty());
  }
  EXPECT_EQ(panel->registeredItems(), std::vector<std::string>{entryOf(*panel)});
}

// What a program that holds quillbar's name says when asked for the Id of
// the item at quillbar's path.
enum class StandInAnswer { NoSuchObject, Never, ReplyOfTheWrongType, IdNotAString, AnotherId };

// A program of the test's own that holds quillbar's name, as any program on
// the bus may. It answers on GDBus's thread, as the message comes in, and
// bypasses GDBus's checks of what it sends.
class NameStandIn {
 public:
  NameStandIn(ObjectPointer<GDBusConnection> connection, StandInAnswer answer)
      : connection_(std::move(connection)), answer_(answer) {
    if (answer_ != StandInAnswer::NoSuchObject) {
      filter_ = g_dbus_connection_add_filter(connection_.get(), answerItemQuestion, this, nullptr);
    }
    GVariant* reply = g_dbus_connection_call_sync(
        connection_.get(), bus_names::kBusName, bus_names::kObjectPath, bus_names::kInterface,
        bus_names::kMethodRequestName, g_variant_new("(su)", application_names::kBusName, 4u /* DO_NOT_QUEUE */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    guint32 answered = 0;
    if (reply != nullptr) g_variant_get(reply, "(u)", &answered);
    if (reply != nullptr) g_variant_unref(reply);
    EXPECT_EQ(answered, 1u) << "the stand-in does not own the name";
  }
  ~NameStandIn() {
    // Closed first: the filter runs on GDBus's thread.
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
    if (filter_ != 0) g_dbus_connection_remove_filter(connection_.get(), filter_);
  }
  NameStandIn(const NameStandIn&) = delete;
  NameStandIn& operator=(const NameStandIn&) = delete;

  std::string uniqueName() const { return g_dbus_connection_get_unique_name(connection_.get()); }
  // Gives the name to the next in line, staying on the bus.
  void releaseName() {
    GVariant* reply = g_dbus_connection_call_sync(
        connection_.get(), bus_names::kBusName, bus_names::kObjectPath, bus_names::kInterface,
        bus_names::kMethodReleaseName, g_variant_new("(s)", application_names::kBusName), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    EXPECT_NE(reply, nullptr) << "the stand-in could not release the name";
    if (reply != nullptr) g_variant_unref(reply);
  }

 private:
  static GDBusMessage* answerItemQuestion(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                                          gpointer standIn) {
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
        g_strcmp0(g_dbus_message_get_path(message), item_names::kObjectPath) != 0) {
      return message;
    }
    GVariant* body = nullptr;
    switch (static_cast<NameStandIn*>(standIn)->answer_) {
      case StandInAnswer::NoSuchObject:
      case StandInAnswer::Never:
        break;
      case StandInAnswer::ReplyOfTheWrongType:
        body = g_variant_new("(i)", 7);
        break;
      case StandInAnswer::IdNotAString:
        body = g_variant_new("(v)", g_variant_new_int32(7));
        break;
      case StandInAnswer::AnotherId:
        body = g_variant_new("(v)", g_variant_new_string("another"));
        break;
    }
    if (body != nullptr) {
      GDBusMessage* reply = g_dbus_message_new_method_reply(message);
      g_dbus_message_set_body(reply, body);
      g_dbus_connection_send_message(connection, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
      g_object_unref(reply);
    }
    g_object_unref(message);
    return nullptr;
  }

  ObjectPointer<GDBusConnection> connection_;
  StandInAnswer answer_;
  guint filter_ = 0;
};

struct StandInCase {
  const char* description;
  StandInAnswer answer;
  const char* finding;
};

class NameHeldByAStandIn : public OneItem, public ::testing::WithParamInterface<StandInCase> {};

// Status 0 would tell the user unit that all is well, and leave no item.
TEST_P(NameHeldByAStandIn, AStartSaysWhatHoldsItFailsAndAddsNothing) {
  NameStandIn standIn(bus->connect(), GetParam().answer);
  std::unique_ptr<ChildProcess> start = launch({executable});
  ASSERT_TRUE(start->waitForExit(10s)) << "the start still runs";
  EXPECT_EQ(start->exitStatus(), 1);
  EXPECT_THAT(complaints(*start),
              ElementsAre("quillbar: no item added: another program holds org.example.quillbar on this session bus (" +
                          standIn.uniqueName() + ", process " + std::to_string(getpid()) +
                          ") and shows no quillbar item: " + GetParam().finding));
  EXPECT_THAT(start->outputTexts(), IsEmpty());
  EXPECT_EQ(itemsMade(), 0);
  EXPECT_THAT(PanelClient(bus->address(), start->pid()).registeredItems(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    StandIns, NameHeldByAStandIn,
    ::testing::Values(
        StandInCase{"with no item", StandInAnswer::NoSuchObject,
                    "it answered org.freedesktop.DBus.Error.UnknownMethod"},
        StandInCase{"that never answers", StandInAnswer::Never, "it did not answer within 3 s"},
        StandInCase{"whose reply has the wrong type", StandInAnswer::ReplyOfTheWrongType,
                    "it answered with a reply of the wrong type"},
        StandInCase{"whose Id is no string", StandInAnswer::IdNotAString, "its item's Id is not a string"},
        StandInCase{"whose Id is another program's", StandInAnswer::AnotherId, "its item's Id is not quillbar's"}),
    DescribedCaseName{});

// The owner released the name while the start still waited for its answer:
// the name is the start's from that moment, and so must its item be.
TEST_F(OneItem, AStartInLineIsTheItemThatTheNextStartFindsFromTheMomentTheNameComesToIt) {
  NameStandIn standIn(bus->connect(), StandInAnswer::Never);
  startQuillbar(bus->address());
  ASSERT_TRUE(pollWithMainLoop([&] { return queuedOwners() == 2; }, 5s)) << "the start is not in line for the name";
  standIn.releaseName();

  std::unique_ptr<ChildProcess> next = launch({executable});
  ASSERT_TRUE(next->waitForExit(5s)) << "the next start still runs";
  EXPECT_EQ(next->exitStatus(), 0);
  EXPECT_THAT(complaints(*next), ElementsAre(kAlreadyRunningLine));

  // Once its question has timed out, the first sees that the name is its own.
  panel = std::make_unique<PanelClient>(bus->address(), quillbar->pid());
  EXPECT_TRUE(labelBecomes(kLabel, 10s));
  EXPECT_TRUE(watcherListsOnly(entryOf(*panel))) << ::testing::PrintToString(panel->registeredItems());
  EXPECT_EQ(itemsMade(), 1);
  EXPECT_FALSE(quillbar->exitStatus().has_value());
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
}

struct ExitCase {
  const char* description;
  int signal;
  int exitStatus;
};

class WhileTheFirstEnds : public OneItem, public ::testing::WithParamInterface<ExitCase> {};

// The first is held stopped with its end already under way, so that the
// next start asks while it still holds the name and can no longer answer;
// then it goes on and ends. SIGTERM is its own way out: quillbar acts on it
// before on any call, as the signal comes first.
TEST_P(WhileTheFirstEnds, TheNextStartWaitsForTheNameAndShowsItsItem) {
  ASSERT_NO_FATAL_FAILURE(startFirst());
  quillbar->sendSignal(SIGSTOP);
  if (GetParam().signal != SIGKILL) quillbar->sendSignal(GetParam().signal);
  std::unique_ptr<ChildProcess> next = launch({executable});
  EXPECT_TRUE(pollWithMainLoop([&] { return queuedOwners() == 2; }, 5s))
      << "the next start is not in line for the name";
  quillbar->sendSignal(GetParam().signal == SIGKILL ? SIGKILL : SIGCONT);
  ASSERT_TRUE(quillbar->waitForExit(5s));
  EXPECT_EQ(quillbar->exitStatus(), GetParam().exitStatus);

  PanelClient nextPanel(bus->address(), next->pid());
  EXPECT_TRUE(pollWithMainLoop([&] { return nextPanel.label(200ms) == kLabel; }, 5s)) << "no item";
  EXPECT_TRUE(watcherListsOnly(entryOf(nextPanel))) << ::testing::PrintToString(nextPanel.registeredItems());
  EXPECT_FALSE(next->exitStatus().has_value());
  EXPECT_THAT(complaints(*next), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(FirstEnding, WhileTheFirstEnds,
                         ::testing::Values(ExitCase{"by SIGTERM", SIGTERM, 0},
                                           ExitCase{"killed", SIGKILL, 128 + SIGKILL}),
                         DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
