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
#include "platform/linux/panel/dbus_names.h"
#include "support/address_sanitizer.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::linux_desktop::adoptVariant;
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

// Each reply carries the name three times (Title, ToolTip, label).
TEST_F(HostileBusPeer, GetAllWhileTheNameIsHalfAMebibyteLeavesNothingBehind) {
  ASSERT_TRUE(bus->startWatcher());
  ASSERT_NO_FATAL_FAILURE(startShowingPrice("huge-name"));
  floodAndCheck({"1,000 GetAll of the item with a name of 500 KB", 1, 1'000, names::status_notifier_item::kObjectPath,
                 names::freedesktop::kPropertiesInterface, names::freedesktop::kMethodGetAll,
                 [](int) { return g_variant_new("(s)", names::status_notifier_item::kInterface); }});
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
  auto peer = floodWith(10);
  peer->send(panel->itemBusName(), names::dbusmenu::kObjectPath, names::dbusmenu::kInterface,
             names::dbusmenu::kMethodGetLayout, wholeLayout(), 2'000);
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
