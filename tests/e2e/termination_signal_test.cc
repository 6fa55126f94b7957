// SIGTERM, SIGINT and SIGHUP end quillbar with status 0, its item off the
// panel, whenever they come: while it starts as much as once its item is up.
// --once, which has no price to print then, ends as shells report a
// process the signal killed.

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/end_to_end_fixture.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;

constexpr char kLoaderTraceVariable[] = "LD_DEBUG=files";
constexpr char kFirstConstructorCall[] = "calling init: ";

// The dynamic loader's trace (LD_DEBUG=files) has lines "  <pid>:\t...".
bool isLoaderTrace(const std::string& line) {
  const std::size_t colon = line.find(":\t");
  return colon != std::string::npos && line.find_first_not_of(" 0123456789") == colon;
}

std::vector<std::string> complaintsBesideTrace(const ChildProcess& process) {
  std::vector<std::string> lines = complaints(process);
  std::erase_if(lines, isLoaderTrace);
  return lines;
}

// Until the loader has loaded and linked the libraries, no program can act
// on a signal: the kernel's default ends it. The loader's trace says when
// it starts calling the libraries' constructors, which comes after the
// first code of quillbar's own.
bool waitForFirstConstructor(const ChildProcess& process) {
  return runMainLoopUntil(
      [&] {
        return std::any_of(process.errorTexts().begin(), process.errorTexts().end(), [](const std::string& line) {
          return isLoaderTrace(line) && line.find(kFirstConstructorCall) != std::string::npos;
        });
      },
      2s);
}

// WhileItWaits: --once, its request sent and its answer held back.
enum class Moment { WhileItStarts, OnceTheItemIsUp, WhileItWaits };

struct SignalCase {
  const char* description;
  int signal;
  Moment moment;
};

class SignalFixture : public EndToEndFixture {
 protected:
  void SetUp() override {
    // quillbar keeps SIGINT and SIGHUP ignored if its parent ignores them,
    // as a shell does for its background jobs; this test's children get
    // their default.
    for (int number : {SIGINT, SIGHUP}) ::signal(number, SIG_DFL);
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    // Else quillbar would inherit them held, and the test prove nothing.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ASSERT_FALSE(sigismember(&blocked, signal));
    ASSERT_TRUE(bus->startWatcher());
    ASSERT_NO_FATAL_FAILURE(startFixture("good"));
  }

  bool watcherListsNone() {
    PanelClient reader(bus->address(), 0);
    return pollWithMainLoop([&] { return reader.registeredItems().empty(); }, 2s);
  }
};

class TerminationSignal : public SignalFixture, public ::testing::WithParamInterface<SignalCase> {};

// Each delay is a fresh start, ending at another step of it: the
// libraries' constructors, the command line, the confinement, the bus's
// handshake, the first request.
TEST_P(TerminationSignal, EndsQuillbarWithStatusZeroAndItsItemOffThePanel) {
  const int signal = GetParam().signal;
  if (GetParam().moment == Moment::OnceTheItemIsUp) {
    ASSERT_NO_FATAL_FAILURE(startWithoutFixture());
    ASSERT_TRUE(pollWithMainLoop([&] { return panel->registeredItems().size() == 1; }, 2s));
    quillbar->sendSignal(signal);
    ASSERT_TRUE(quillbar->waitForExit(2s)) << "the process did not end";
    EXPECT_EQ(quillbar->exitStatus(), 0);
    EXPECT_THAT(complaints(*quillbar), IsEmpty());
    EXPECT_TRUE(watcherListsNone()) << "the watcher still lists it";
    return;
  }
  for (std::chrono::microseconds delay : {0us, 0us, 0us, 100us, 300us, 1000us, 3000us, 10000us}) {
    SCOPED_TRACE("sent " + std::to_string(delay.count()) + " us after the first constructor call");
    std::unique_ptr<ChildProcess> process = launch({"env", kLoaderTraceVariable, executable});
    ASSERT_TRUE(waitForFirstConstructor(*process)) << "no constructor call in the loader's trace";
    std::this_thread::sleep_for(delay);
    process->sendSignal(signal);
    ASSERT_TRUE(process->waitForExit(2s)) << "the process did not end";
    EXPECT_EQ(process->exitStatus(), 0);
    EXPECT_THAT(complaintsBesideTrace(*process), IsEmpty());
    EXPECT_TRUE(watcherListsNone()) << "the watcher still lists it";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMoment, TerminationSignal,
                         ::testing::Values(SignalCase{"SIGTERM while it starts", SIGTERM, Moment::WhileItStarts},
                                           SignalCase{"SIGINT while it starts", SIGINT, Moment::WhileItStarts},
                                           SignalCase{"SIGHUP while it starts", SIGHUP, Moment::WhileItStarts},
                                           SignalCase{"SIGTERM once the item is up", SIGTERM, Moment::OnceTheItemIsUp},
                                           SignalCase{"SIGINT once the item is up", SIGINT, Moment::OnceTheItemIsUp},
                                           SignalCase{"SIGHUP once the item is up", SIGHUP, Moment::OnceTheItemIsUp}),
                         DescribedCaseName{});

struct OnceSignalCase {
  const char* description;
  int signal;
  Moment moment;
  std::vector<std::string> options;
};

class OnceSignal : public SignalFixture, public ::testing::WithParamInterface<OnceSignalCase> {};

// A bar or a wrapper that stops --once before it has its answer must not
// read the blank it leaves as a success: while it starts (each delay a fresh
// start, as above), or while the fixture holds its answer back.
TEST_P(OnceSignal, EndsWithStatus128PlusTheSignalAndNoLine) {
  const int signal = GetParam().signal;
  fixture->setScenario("hold");
  std::vector<std::string> argv{"env", kLoaderTraceVariable, executable, "--once"};
  argv.insert(argv.end(), GetParam().options.begin(), GetParam().options.end());
  const auto expectEndBySignal = [&](ChildProcess& process) {
    process.sendSignal(signal);
    ASSERT_TRUE(process.waitForExit(2s)) << "the process did not end";
    runMainLoopFor(200ms);  // the last lines on the way through the pipes
    EXPECT_EQ(process.exitStatus(), 128 + signal);
    EXPECT_THAT(process.outputTexts(), IsEmpty());
    EXPECT_THAT(complaintsBesideTrace(process), IsEmpty());
  };
  if (GetParam().moment == Moment::WhileItWaits) {
    quillbar = launch(argv);
    ASSERT_TRUE(requestsReach(1, 3s)) << "the request never reached the fixture";
    expectEndBySignal(*quillbar);
    return;
  }
  for (std::chrono::microseconds delay : {0us, 300us, 1000us, 3000us, 10000us}) {
    SCOPED_TRACE("sent " + std::to_string(delay.count()) + " us after the first constructor call");
    std::unique_ptr<ChildProcess> process = launch(argv);
    ASSERT_TRUE(waitForFirstConstructor(*process)) << "no constructor call in the loader's trace";
    std::this_thread::sleep_for(delay);
    expectEndBySignal(*process);
  }
}

INSTANTIATE_TEST_SUITE_P(
    BeforeTheAnswer, OnceSignal,
    ::testing::Values(OnceSignalCase{"SIGTERM while it starts", SIGTERM, Moment::WhileItStarts, {}},
                      OnceSignalCase{"SIGINT while it starts", SIGINT, Moment::WhileItStarts, {}},
                      OnceSignalCase{"SIGHUP while it starts", SIGHUP, Moment::WhileItStarts, {}},
                      OnceSignalCase{"SIGTERM while it waits", SIGTERM, Moment::WhileItWaits, {}},
                      OnceSignalCase{"SIGINT while it waits", SIGINT, Moment::WhileItWaits, {}},
                      OnceSignalCase{"SIGHUP while it waits", SIGHUP, Moment::WhileItWaits, {}},
                      // Not even genmon's failure line.
                      OnceSignalCase{
                          "SIGTERM while it waits, genmon", SIGTERM, Moment::WhileItWaits, {"--bar=genmon"}}),
    DescribedCaseName{});

using IgnoredHangUp = SignalFixture;

// nohup's promise: the terminal that closes does not end the program.
TEST_F(IgnoredHangUp, UnderNohupSighupLeavesTheItemUpAndSigtermStillEndsIt) {
  quillbar = launch({"nohup", executable});
  panel = std::make_unique<PanelClient>(bus->address(), quillbar->pid());
  ASSERT_TRUE(pollWithMainLoop([&] { return panel->registeredItems().size() == 1; }, 5s));
  quillbar->sendSignal(SIGHUP);
  runMainLoopFor(300ms);
  EXPECT_FALSE(quillbar->exitStatus().has_value()) << "SIGHUP ended it";
  EXPECT_EQ(panel->registeredItems().size(), 1u);

  quillbar->sendSignal(SIGTERM);
  ASSERT_TRUE(quillbar->waitForExit(2s));
  EXPECT_EQ(quillbar->exitStatus(), 0);
  EXPECT_TRUE(watcherListsNone());
}

}  // namespace
}  // namespace quillbar::testing
