#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/end_to_end_fixture.h"
#include "e2e/support/stalled_listener.h"
#include "e2e/support/unanswered_name_server.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ::testing::IsEmpty;

// What the one request in flight is waiting for when quillbar is told to stop.
enum class Pending {
  NameLookup,    // a name server that never answers
  TlsHandshake,  // a server that accepts the connection and says nothing
  HeldAnswer,    // a server that takes the request and never answers it
};

enum class StopBy { Quit, Sigterm };

struct StopCase {
  const char* description;
  Pending pending;
  StopBy stopBy;
};

// When a name on the bus lost its owner, seen by a client of the bus.
class NameOwnerWatch {
 public:
  NameOwnerWatch(GDBusConnection* connection, const std::string& name)
      : id_(g_bus_watch_name_on_connection(connection, name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr, onVanished,
                                           this, nullptr)) {}
  ~NameOwnerWatch() { g_bus_unwatch_name(id_); }
  NameOwnerWatch(const NameOwnerWatch&) = delete;
  NameOwnerWatch& operator=(const NameOwnerWatch&) = delete;

  std::optional<Clock::time_point> vanishedAt() const { return vanishedAt_; }

 private:
  static void onVanished(GDBusConnection*, const gchar*, gpointer self) {
    auto& watch = *static_cast<NameOwnerWatch*>(self);
    if (!watch.vanishedAt_) watch.vanishedAt_ = Clock::now();
  }

  guint id_;
  std::optional<Clock::time_point> vanishedAt_;
};

class PromptExit : public EndToEndFixture, public ::testing::WithParamInterface<StopCase> {
 protected:
  // quillbar with its item registered and its first request stuck.
  void startWithRequestPending(Pending pending) {
    ASSERT_TRUE(bus->startWatcher());
    switch (pending) {
      case Pending::NameLookup:
        nameServer_ = std::make_unique<UnansweredNameServer>();
        startWithoutFixture();
        ASSERT_TRUE(pollWithMainLoop([&] { return nameServer_->hasBeenAsked(); }, 5s)) << "no name lookup";
        break;
      case Pending::TlsHandshake:
        listener_ = std::make_unique<StalledListener>(443);
        startWithoutFixture();
        ASSERT_TRUE(pollWithMainLoop([&] { return listener_->hasWaitingConnection(); }, 5s)) << "no connection";
        break;
      case Pending::HeldAnswer:
        startWith("hold");
        ASSERT_TRUE(requestsReach(1, 5s));
        break;
    }
    ASSERT_TRUE(pollWithMainLoop([&] { return panel->registeredItems().size() == 1; }, 2s));
  }

  void stop(StopBy stopBy) {
    if (stopBy == StopBy::Quit) {
      ASSERT_TRUE(panel->click("Quit"));
    } else {
      quillbar->sendSignal(SIGTERM);
    }
  }

 private:
  std::unique_ptr<UnansweredNameServer> nameServer_;
  std::unique_ptr<StalledListener> listener_;
};

long long millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// The wait limits are generous against what is asked (the item gone within
// 200 ms, the process within 1 s), and far below the seconds a resolver or
// a stalled server could hold the process.
TEST_P(PromptExit, TheItemLeavesTheBusAtOnceAndTheProcessEndsWithStatusZero) {
  ASSERT_NO_FATAL_FAILURE(startWithRequestPending(GetParam().pending));
  auto connection = bus->connect();
  NameOwnerWatch item(connection.get(), panel->itemBusName());
  runMainLoopFor(50ms);  // the watch's first look at the owner

  const Clock::time_point stoppedAt = Clock::now();
  ASSERT_NO_FATAL_FAILURE(stop(GetParam().stopBy));
  ASSERT_TRUE(runMainLoopUntil([&] { return item.vanishedAt().has_value(); }, 1s)) << "the item is still on the bus";
  EXPECT_TRUE(pollWithMainLoop([&] { return panel->registeredItems().empty(); }, 1s)) << "the watcher still lists it";
  ASSERT_TRUE(quillbar->waitForExit(2s)) << "the process did not end";
  const Clock::time_point endedBy = Clock::now();

  EXPECT_EQ(quillbar->exitStatus(), 0);
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
  std::printf("off the bus after %lld ms, process ended within %lld ms\n",
              millisecondsBetween(stoppedAt, *item.vanishedAt()), millisecondsBetween(stoppedAt, endedBy));
}

INSTANTIATE_TEST_SUITE_P(
    RequestStuck, PromptExit,
    ::testing::Values(StopCase{"Quit during a name lookup", Pending::NameLookup, StopBy::Quit},
                      StopCase{"SIGTERM during a name lookup", Pending::NameLookup, StopBy::Sigterm},
                      StopCase{"Quit during the TLS handshake", Pending::TlsHandshake, StopBy::Quit},
                      StopCase{"SIGTERM during the TLS handshake", Pending::TlsHandshake, StopBy::Sigterm},
                      StopCase{"Quit while the answer is held", Pending::HeldAnswer, StopBy::Quit},
                      StopCase{"SIGTERM while the answer is held", Pending::HeldAnswer, StopBy::Sigterm}),
    DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
