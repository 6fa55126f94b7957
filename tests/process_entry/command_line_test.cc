#include "platform/linux/command_line.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillbar::platform::linux_desktop {
namespace {

using Action = CommandLine::Action;

constexpr char kUsage[] = "usage: quillbar [--bar=waybar | --bar=plain] | --help | --version";

Result<CommandLine> read(const std::vector<const char*>& arguments) { return readCommandLine(arguments); }

struct AcceptedCase {
  const char* name;
  std::vector<const char*> arguments;
  Action action;
  std::optional<TextBarFormat> textBar;
};

void PrintTo(const AcceptedCase& accepted, std::ostream* out) { *out << accepted.name; }

class AcceptedCommandLine : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedCommandLine, AsksForWhatItSays) {
  Result<CommandLine> commandLine = read(GetParam().arguments);
  ASSERT_TRUE(commandLine) << commandLine.failure().reason;
  EXPECT_EQ(commandLine.value().action, GetParam().action);
  EXPECT_EQ(commandLine.value().textBar, GetParam().textBar);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, AcceptedCommandLine,
    ::testing::Values(
        AcceptedCase{"NoneRunsOnThePanel", {}, Action::kRun, std::nullopt},
        AcceptedCase{"Waybar", {"--bar=waybar"}, Action::kRun, TextBarFormat::kWaybar},
        AcceptedCase{"Plain", {"--bar=plain"}, Action::kRun, TextBarFormat::kPlain},
        AcceptedCase{"TheLastBarCounts", {"--bar=plain", "--bar=waybar"}, Action::kRun, TextBarFormat::kWaybar},
        AcceptedCase{"Help", {"--help"}, Action::kShowHelp, std::nullopt},
        AcceptedCase{"Version", {"--version"}, Action::kShowVersion, std::nullopt},
        AcceptedCase{"HelpBeforeVersion", {"--version", "--help"}, Action::kShowHelp, std::nullopt},
        AcceptedCase{
            "VersionBeforeRunning", {"--bar=plain", "--version"}, Action::kShowVersion, TextBarFormat::kPlain}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  std::vector<const char*> arguments;
  std::string shownArgument;
};

void PrintTo(const RefusedCase& refused, std::ostream* out) { *out << refused.name; }

class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, NamesTheFirstUnknownArgumentAndTheUsageInOneLine) {
  Result<CommandLine> commandLine = read(GetParam().arguments);
  ASSERT_FALSE(commandLine);
  EXPECT_EQ(commandLine.failure().reason, "unknown argument \"" + GetParam().shownArgument + "\"; " + kUsage);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, RefusedCommandLine,
    ::testing::Values(RefusedCase{"UnknownOption", {"--frobnicate"}, "--frobnicate"},
                      RefusedCase{"UnknownBar", {"--bar=xmobar"}, "--bar=xmobar"},
                      RefusedCase{"BarWithoutItsValue", {"--bar", "waybar"}, "--bar"},
                      RefusedCase{"ShortHelpIsNotOne", {"-h"}, "-h"}, RefusedCase{"AnOperand", {"quillar"}, "quillar"},
                      RefusedCase{"UnknownAfterHelp", {"--help", "--frobnicate"}, "--frobnicate"},
                      RefusedCase{"EmptyArgument", {""}, ""},
                      RefusedCase{"ControlCharactersShownAsQuestionMarks", {"--bar=\nwaybar\x1b"}, "--bar=?waybar?"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillbar::platform::linux_desktop
