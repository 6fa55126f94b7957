/*
 * Turns the program's arguments into a CommandLine and holds the texts that answer --help and
 * --version. Each argument is matched whole, in one pass that stops at the first unknown one; what
 * depends on a combination of options is settled after the pass, so their order matters only
 * between several --bar options. Nothing is printed here: the texts and the failure go back to the
 * caller.
 */
#include "platform/linux/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/linux/version.h"

namespace quillbar::platform::linux_desktop {
namespace {

// Shared by the help text and the failure for an unknown argument. It has no line break, because
// that failure has to fit on one line.
constexpr std::string_view kUsage =
    "usage: quillbar [--once] [--bar=waybar | --bar=polybar | --bar=plain | --bar=tmux | --bar=genmon] | --help | "
    "--version";

// Names are compared whole, so "--bar" followed by a separate "waybar" matches nothing. The
// array's size must equal the number of entries: a larger one would leave an entry with an empty
// name, which an empty argument would match. A new format also needs its place in kUsage and
// helpText, which are written by hand.
constexpr std::array<std::pair<std::string_view, TextBarFormat>, 5> kBarOptions{{
    {"--bar=waybar", TextBarFormat::kWaybar},
    {"--bar=polybar", TextBarFormat::kPolybar},
    {"--bar=plain", TextBarFormat::kPlain},
    {"--bar=tmux", TextBarFormat::kTmux},
    {"--bar=genmon", TextBarFormat::kGenmon},
}};

// The argument as it can stand in one line of standard error.
std::string printable(std::string_view argument) {
  std::string shown;
  for (char character : argument) {
    // Where char is signed, bytes from 0x80 up are negative and would all count as below 0x20. As
    // unsigned they pass unchanged, so the UTF-8 letter 0xC3 0xA9 stays whole while a newline
    // becomes '?'.
    const auto byte = static_cast<unsigned char>(character);
    shown.push_back(byte < 0x20 || byte == 0x7f ? '?' : character);
  }
  return shown;
}

Failure usageFailure(std::string_view argument) {
  return Failure{"unknown argument \"" + printable(argument) + "\"; " + std::string(kUsage)};
}

}  // namespace

Result<CommandLine> readCommandLine(std::span<const char* const> arguments) {
  CommandLine commandLine;
  bool help = false;
  bool version = false;
  // Each pointer becomes a string_view by its terminating zero, so the span must not include the
  // null pointer that ends argv.
  for (std::string_view argument : arguments) {
    if (argument == "--help") {
      help = true;
    } else if (argument == "--version") {
      version = true;
    } else if (argument == "--once") {
      commandLine.once = true;
    } else if (auto bar = std::find_if(kBarOptions.begin(), kBarOptions.end(),
                                       [&](const auto& option) { return option.first == argument; });
               bar != kBarOptions.end()) {
      // A later --bar overwrites an earlier one: "--bar=tmux --bar=plain" gives kPlain.
      commandLine.textBar = bar->second;
    } else {
      // Fails at once, even when --help came earlier: "--help --foo" is a failure, not a request
      // for help.
      return usageFailure(argument);
    }
  }
  // Waits until all arguments are read, so that "--once --bar=tmux" and "--bar=tmux --once" both
  // keep kTmux. Without --once an absent textBar stays absent, which means the panel.
  if (commandLine.once && !commandLine.textBar) commandLine.textBar = TextBarFormat::kPlain;
  // The two flags are weighed only here, so "--version --help" shows the help just as "--help
  // --version" does.
  if (help) {
    commandLine.action = CommandLine::Action::kShowHelp;
  } else if (version) {
    commandLine.action = CommandLine::Action::kShowVersion;
  }
  return commandLine;
}

// The timeout is put into the paragraph on --once, so 20 reads "within 20 s". The literals around
// it join without separators: each line carries its own "\n" and its own indentation.
std::string helpText(int onceTimeoutSeconds) {
  return std::string(kUsage) +
         "\n"
         "\n"
         "Shows the Quillar cryptocurrency's name and price in US dollars, with its\n"
         "price in bitcoin, its changes over an hour, a day and a week, its market\n"
         "capitalisation, its rank and the time of the last update, fetched over HTTPS\n"
         "from the ticker service.\n"
         "\n"
         "Where it shows:\n"
         "  (no option)    as a status item in the desktop panel, over the D-Bus\n"
         "                 session bus, the details in its menu\n"
         "  --bar=waybar   on standard output, one JSON line per change, for a waybar\n"
         "                 custom module with \"return-type\": \"json\"\n"
         "  --bar=polybar  on standard output, the price line alone, one line per\n"
         "                 change, for polybar's custom/script with tail = true; a\n"
         "                 %{...} tag in the coin's name shows as text\n"
         "  --bar=plain    as --bar=polybar, the line as it is, for bars that show a\n"
         "                 command's output as plain text: i3blocks without markup;\n"
         "                 not for bars that read markup or tags from it\n"
         "  --bar=tmux     as --bar=plain, each # doubled, for tmux's #(), which\n"
         "                 reads formats and styles from a command's output\n"
         "  --bar=genmon   on standard output, <txt> and <tool> with the texts as\n"
         "                 Pango markup, for xfce4-genmon-plugin, with --once\n"
         "  --once         one fetch: the price line on standard output in the\n"
         "                 --bar format (plain unless named) and exit status 0, or\n"
         "                 why there is no price on standard error and status 1,\n"
         "                 within " +
         std::to_string(onceTimeoutSeconds) +
         " s; for bars that run a command at an interval\n"
         "  --help         shows this text\n"
         "  --version      shows the version\n"
         "With --bar, nothing goes on the session bus, the lines of a failed fetch go\n"
         "to standard error, and quillbar ends on SIGTERM, SIGINT or when the bar\n"
         "closes its end of the output.\n"
         "\n"
         "Environment:\n"
         "  LC_ALL, LC_MONETARY, LANG   the locale of amounts of money\n"
         "  LC_ALL, LC_TIME, LANG       the locale of the update time\n"
         "  TZ                          the time zone of the update time\n"
         "  DBUS_SESSION_BUS_ADDRESS    the session bus of the panel\n"
         "  https_proxy, HTTPS_PROXY, all_proxy, ALL_PROXY, no_proxy, NO_PROXY\n"
         "                              the proxy for the ticker service\n"
         "\n"
         "The manual: man quillbar\n";
}

// Ends in a newline as helpText does, whereas the reason of a usage failure has none.
std::string versionText() { return "quillbar " + std::string(kVersion) + "\n"; }

}  // namespace quillbar::platform::linux_desktop
