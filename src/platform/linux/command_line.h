#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/linux/result.h"
#include "platform/linux/text_bar/text_bar_format.h"

namespace quillbar::platform::linux_desktop {

// What the command line asks for.
struct CommandLine {
  enum class Action { kRun, kShowHelp, kShowVersion };

  Action action = Action::kRun;
  // Where the price shows: the panel, or a text bar reading standard output.
  std::optional<TextBarFormat> textBar;
  // One fetch, one line for a bar that runs quillbar at an interval, and
  // the end; always with a text bar, plain unless another is named.
  bool once = false;
};

// Reads the arguments after the program's name: none, or any of --help,
// --version, --once and --bar=waybar|polybar|plain|tmux|genmon (the last
// --bar counts; --help comes before --version, and both before running).
// Anything else fails, with the offending argument and the usage in one
// line.
Result<CommandLine> readCommandLine(std::span<const char* const> arguments);

// What --help prints: what quillbar does, where it shows, the environment it
// reads and where the manual is; onceTimeoutSeconds is how long --once waits
// for its fetch.
std::string helpText(int onceTimeoutSeconds);
// What --version prints: "quillbar <version>".
std::string versionText();

}  // namespace quillbar::platform::linux_desktop
