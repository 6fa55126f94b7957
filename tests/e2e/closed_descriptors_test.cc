// Started with standard input, output and error closed, as some launchers
// start programs, quillbar runs as it does with them open: each of them is
// /dev/null, and nothing it opens later takes their numbers.

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/end_to_end_fixture.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// sh closes the three, then becomes quillbar with the arguments.
constexpr char kClosingAll[] = "exec \"$0\" \"$@\" <&- >&- 2>&-";

enum class Mode { Panel, TextBar, Once };

struct ClosedCase {
  const char* description;
  Mode mode;
  std::vector<std::string> arguments;
};

class ClosedDescriptors : public EndToEndFixture, public ::testing::WithParamInterface<ClosedCase> {
 protected:
  void startClosed(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"/bin/sh", "-c", kClosingAll, QUILLBAR_EXECUTABLE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    quillbar = launch(argv);
  }

  // What each of 0, 1 and 2 of the process is open on; "" for closed.
  std::vector<std::string> standardDescriptors() const {
    std::vector<std::string> targets;
    for (int descriptor : {0, 1, 2}) {
      std::error_code error;
      const std::filesystem::path link =
          "/proc/" + std::to_string(quillbar->pid()) + "/fd/" + std::to_string(descriptor);
      targets.push_back(std::filesystem::read_symlink(link, error).string());
    }
    return targets;
  }

  bool runsAsQuillbar() const {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(quillbar->pid()) + "/exe", error) ==
           std::filesystem::path(QUILLBAR_EXECUTABLE);
  }
};

const std::vector<std::string> kAllOnDevNull{"/dev/null", "/dev/null", "/dev/null"};

// Each mode does its work to the end: the item reaches a watcher that came
// later, a bar's quillbar keeps running and ends on SIGTERM, --once ends
// with status 0 after its answer. Without /dev/null on them, the bus's
// socket, a request's socket or the loop's descriptors would be 0 to 2.
TEST_P(ClosedDescriptors, EachIsDevNullAndTheModeWorks) {
  const ClosedCase& closed = GetParam();
  ASSERT_NO_FATAL_FAILURE(startFixture(closed.mode == Mode::Once ? "hold" : "good"));
  startClosed(closed.arguments);
  ASSERT_TRUE(pollWithMainLoop([&] { return runsAsQuillbar(); }, 3s)) << "quillbar did not start";
  ASSERT_TRUE(requestsReach(1, 3s)) << "no request reached the fixture";
  EXPECT_EQ(standardDescriptors(), kAllOnDevNull);

  switch (closed.mode) {
    case Mode::Panel: {
      // The waiting line, written while no watcher is there, went to
      // /dev/null, not into the bus's connection.
      runMainLoopFor(500ms);
      ASSERT_FALSE(quillbar->exitStatus().has_value()) << "it ended with status " << *quillbar->exitStatus();
      ASSERT_TRUE(bus->startWatcher());
      panel = std::make_unique<PanelClient>(bus->address(), quillbar->pid());
      EXPECT_TRUE(pollWithMainLoop([&] { return panel->registeredItems().size() == 1; }, 3s));
      EXPECT_TRUE(labelBecomes("Quillar: $3.42"));
      break;
    }
    case Mode::TextBar:
      runMainLoopFor(500ms);
      ASSERT_FALSE(quillbar->exitStatus().has_value()) << "it ended with status " << *quillbar->exitStatus();
      EXPECT_EQ(tickerRequestCount(), 1U);
      break;
    case Mode::Once:
      fixture->setScenario("good");
      ASSERT_TRUE(quillbar->waitForExit(5s)) << "quillbar --once did not end";
      EXPECT_EQ(quillbar->exitStatus(), 0);
      return;
  }
  quillbar->sendSignal(SIGTERM);
  ASSERT_TRUE(quillbar->waitForExit(2s)) << "the process did not end";
  EXPECT_EQ(quillbar->exitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ClosedDescriptors,
                         ::testing::Values(ClosedCase{"the panel", Mode::Panel, {}},
                                           ClosedCase{"waybar", Mode::TextBar, {"--bar=waybar"}},
                                           ClosedCase{"polybar", Mode::TextBar, {"--bar=polybar"}},
                                           ClosedCase{"plain", Mode::TextBar, {"--bar=plain"}},
                                           ClosedCase{"tmux", Mode::TextBar, {"--bar=tmux"}},
                                           ClosedCase{"genmon", Mode::TextBar, {"--bar=genmon"}},
                                           ClosedCase{"once", Mode::Once, {"--once"}}),
                         DescribedCaseName{});

using NoDevNull = EndToEndFixture;

// Where /dev/null cannot be opened, quillbar does not run with a standard
// descriptor free for the next socket: it says so where it still can, and
// ends with status 1. The mount namespace of unshare(1) hides /dev.
TEST_F(NoDevNull, AClosedDescriptorEndsQuillbarWithStatusOneAndWhy) {
  startFixture("good");
  quillbar = launch({"unshare", "--mount", "/bin/sh", "-c", "mount -t tmpfs none /dev && exec \"$0\" --once <&-",
                     QUILLBAR_EXECUTABLE});
  ASSERT_TRUE(quillbar->waitForExit(5s));
  runMainLoopFor(200ms);

  EXPECT_EQ(quillbar->exitStatus(), 1);
  EXPECT_THAT(quillbar->outputTexts(), IsEmpty());
  EXPECT_THAT(
      quillbar->errorTexts(),
      ElementsAre("quillbar: cannot open /dev/null for a closed standard descriptor: No such file or directory"));
  EXPECT_EQ(tickerRequestCount(), 0U);
}

}  // namespace
}  // namespace quillbar::testing
