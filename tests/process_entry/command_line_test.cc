/*
 * Checks how readCommandLine turns arguments into either a CommandLine or a failure with a
 * one-line reason. The accepted rows compare action, text bar format and the once flag together,
 * which also fixes how options combine. The refused rows compare the complete message, so both the
 * argument it quotes and the usage text after it are part of what is tested.
 */
#include "platform/linux/command_line.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using platform::linux_desktop::CommandLine;
using platform::linux_desktop::readCommandLine;
using platform::linux_desktop::Result;
using platform::linux_desktop::TextBarFormat;
using Action = CommandLine::Action;

// Written out here in full, so a change to the program's usage text has to be repeated in this
// string.
constexpr char kUsage[] =
    "usage: quillbar [--once] [--bar=waybar | --bar=polybar | --bar=plain | --bar=tmux | --bar=genmon] | --help | "
    "--version";

Result<CommandLine> read(const std::vector<const char*>& arguments) { return readCommandLine(arguments); }

struct AcceptedCase {
  const char* description;
  std::vector<const char*> arguments;
  Action action;
  // Empty when the arguments select no text bar, as when there are none at all.
  std::optional<TextBarFormat> textBar;
  bool once = false;
};

class AcceptedCommandLine : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedCommandLine, AsksForWhatItSays) {
  Result<CommandLine> commandLine = read(GetParam().arguments);
  // A failure ends the test and prints its reason, since the lines below need a value.
  ASSERT_TRUE(commandLine) << commandLine.failure().reason;
  EXPECT_EQ(commandLine.value().action, GetParam().action);
  EXPECT_EQ(commandLine.value().textBar, GetParam().textBar);
  EXPECT_EQ(commandLine.value().once, GetParam().once);
}

// Help outranks version and version outranks running, whatever the order of the arguments. The
// other fields are filled in regardless: --bar=plain --version shows the version and still reports
// kPlain. A lone --once selects kPlain, but a named bar wins on either side of it, so
// --bar=polybar --once stays kPolybar.
INSTANTIATE_TEST_SUITE_P(
    Arguments, AcceptedCommandLine,
    ::testing::Values(
        AcceptedCase{"none runs on the panel", {}, Action::kRun, std::nullopt},
        AcceptedCase{"waybar", {"--bar=waybar"}, Action::kRun, TextBarFormat::kWaybar},
        AcceptedCase{"polybar", {"--bar=polybar"}, Action::kRun, TextBarFormat::kPolybar},
        AcceptedCase{"plain", {"--bar=plain"}, Action::kRun, TextBarFormat::kPlain},
        AcceptedCase{"tmux", {"--bar=tmux"}, Action::kRun, TextBarFormat::kTmux},
        AcceptedCase{"genmon", {"--bar=genmon"}, Action::kRun, TextBarFormat::kGenmon},
        AcceptedCase{"the last bar counts", {"--bar=plain", "--bar=waybar"}, Action::kRun, TextBarFormat::kWaybar},
        AcceptedCase{"help", {"--help"}, Action::kShowHelp, std::nullopt},
        AcceptedCase{"version", {"--version"}, Action::kShowVersion, std::nullopt},
        AcceptedCase{"help before version", {"--version", "--help"}, Action::kShowHelp, std::nullopt},
        AcceptedCase{"VersionBeforeRunning", {"--bar=plain", "--version"}, Action::kShowVersion, TextBarFormat::kPlain},
        AcceptedCase{"once, plain unless named", {"--once"}, Action::kRun, TextBarFormat::kPlain, true},
        AcceptedCase{"once with waybar", {"--once", "--bar=waybar"}, Action::kRun, TextBarFormat::kWaybar, true},
        AcceptedCase{"once after its bar", {"--bar=polybar", "--once"}, Action::kRun, TextBarFormat::kPolybar, true},
        AcceptedCase{"help before once", {"--once", "--help"}, Action::kShowHelp, TextBarFormat::kPlain, true}),
    DescribedCaseName{});

struct RefusedCase {
  const char* description;
  std::vector<const char*> arguments;
  // The argument as the message quotes it, which differs from the one passed in when that holds
  // control characters.
  std::string shownArgument;
};

class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, NamesTheFirstUnknownArgumentAndTheUsageInOneLine) {
  Result<CommandLine> commandLine = read(GetParam().arguments);
  ASSERT_FALSE(commandLine);
  EXPECT_EQ(commandLine.failure().reason, "unknown argument \"" + GetParam().shownArgument + "\"; " + kUsage);
}

// An unknown argument is refused even after --help. A bar's value must follow the equals sign, so
// in "--bar waybar" the first word is already unknown and is the one quoted. Each control
// character turns into one question mark: the newline and the escape around waybar give
// --bar=?waybar?, which keeps the message on a single line.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RefusedCommandLine,
    ::testing::Values(
        RefusedCase{"unknown option", {"--frobnicate"}, "--frobnicate"},
        RefusedCase{"unknown bar", {"--bar=xmobar"}, "--bar=xmobar"},
        RefusedCase{"bar without its value", {"--bar", "waybar"}, "--bar"},
        RefusedCase{"short help is not one", {"-h"}, "-h"}, RefusedCase{"an operand", {"quillar"}, "quillar"},
        RefusedCase{"unknown after help", {"--help", "--frobnicate"}, "--frobnicate"},
        RefusedCase{"empty argument", {""}, ""}, RefusedCase{"once takes no value", {"--once=5"}, "--once=5"},
        RefusedCase{"control characters shown as question marks", {"--bar=\nwaybar\x1b"}, "--bar=?waybar?"}),
    DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
