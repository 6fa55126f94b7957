/*
 * Runs the quillbar executable with command lines that it answers at once, and checks its exit
 * status, both output streams and its absence from the session bus. The parameterized test sets up
 * the watcher and the observer of new connections, then starts the process and looks at the
 * results once it has ended. The help text is checked apart, with a child process started without
 * the fixture.
 */
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/end_to_end_fixture.h"
#include "e2e/support/new_bus_connections.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

// The literals join into one line without a newline, since the whole of it is compared with the
// first line of output.
constexpr char kUsage[] =
    "usage: quillbar [--once] [--bar=waybar | --bar=polybar | --bar=plain | --bar=tmux | --bar=genmon] | --help | "
    "--version";

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

struct ArgumentsCase {
  const char* description;
  std::vector<std::string> arguments;
  int exitStatus;
  // The first line of standard output; none when nothing is expected there.
  std::optional<std::string> firstOutputLine;
};

// Each case runs quillbar with a watcher on its session bus: whatever the
// command line, nothing of quillbar may join the bus when it only answers.
class CommandLine : public EndToEndFixture, public ::testing::WithParamInterface<ArgumentsCase> {};

TEST_P(CommandLine, AnswersAndEndsWithoutTouchingTheBus) {
  ASSERT_TRUE(bus->startWatcher());
  // Created before quillbar starts, or an early connection could go unseen, and after the watcher,
  // whose own connection is not quillbar's.
  NewBusConnections connections(bus->connect().get());
  startQuillbar(bus->address(), GetParam().arguments);
  ASSERT_TRUE(quillbar->waitForExit(5s));
  runMainLoopFor(200ms);  // the last lines and bus signals

  EXPECT_EQ(quillbar->exitStatus(), GetParam().exitStatus);
  if (GetParam().firstOutputLine) {
    // Ends the test when nothing was printed, as front() on an empty vector is undefined.
    ASSERT_FALSE(quillbar->outputTexts().empty());
    EXPECT_EQ(quillbar->outputTexts().front(), *GetParam().firstOutputLine);
    EXPECT_THAT(quillbar->errorTexts(), IsEmpty());
  } else {
    EXPECT_THAT(quillbar->outputTexts(), IsEmpty());
    // One element means one line, so the complaint and the usage have to share it.
    EXPECT_THAT(quillbar->errorTexts(),
                ElementsAre(AllOf(StartsWith("quillbar: unknown argument"), HasSubstr("usage: quillbar "))));
  }
  EXPECT_THAT(connections.names(), IsEmpty());
}

// An unknown argument outweighs --help even when it comes second: "--bar=plain --help" ends with
// 0, "--help -x" with 2. A bar's name counts only after an equals sign, so "--bar waybar" is
// refused.
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine,
                         ::testing::Values(ArgumentsCase{"help", {"--help"}, 0, kUsage},
                                           ArgumentsCase{"version", {"--version"}, 0, "quillbar " QUILLBAR_VERSION},
                                           ArgumentsCase{"help before a bar", {"--bar=plain", "--help"}, 0, kUsage},
                                           ArgumentsCase{"unknown option", {"--frobnicate"}, 2, std::nullopt},
                                           ArgumentsCase{"unknown bar", {"--bar=xmobar"}, 2, std::nullopt},
                                           ArgumentsCase{"bar without its value", {"--bar", "waybar"}, 2, std::nullopt},
                                           ArgumentsCase{"an operand", {"quillar"}, 2, std::nullopt},
                                           ArgumentsCase{"unknown beside help", {"--help", "-x"}, 2, std::nullopt}),
                         DescribedCaseName{});

TEST(HelpText, NamesEveryBarOnceTheEnvironmentAndTheManual) {
  ChildProcess quillbar({QUILLBAR_EXECUTABLE, "--help"});
  ASSERT_TRUE(quillbar.waitForExit(5s));
  runMainLoopFor(100ms);
  std::string text;
  // Each line gets a newline back, so that words from two lines cannot join into a match.
  for (const std::string& line : quillbar.outputTexts()) text += line + "\n";
  for (const char* part : {"--bar=waybar", "--bar=polybar", "--bar=plain", "--bar=tmux", "--bar=genmon", "--once",
                           "LC_MONETARY", "LC_TIME", "TZ", "DBUS_SESSION_BUS_ADDRESS", "man quillbar"}) {
    EXPECT_THAT(text, HasSubstr(part));
  }
}

}  // namespace
}  // namespace quillbar::testing
