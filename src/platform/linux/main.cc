// The process entry: reads the command line, builds the Linux platform for
// the panel or for a text bar, hands it to the delegate and gives control to
// the main loop.

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app_delegate.h"
#include "app/one_shot_delegate.h"
#include "platform/linux/command_line.h"
#include "platform/linux/confinement/confine_process.h"
#include "platform/linux/confinement/default_confinement_policy.h"
#include "platform/linux/console_output.h"
#include "platform/linux/glib_slice_setting.h"
#include "platform/linux/glib_timers.h"
#include "platform/linux/icu_text_formatting.h"
#include "platform/linux/main_loop_application.h"
#include "platform/linux/network/curl_http_client.h"
#include "platform/linux/network/route_table_reachability.h"
#include "platform/linux/panel/dbus_status_bar.h"
#include "platform/linux/problem_report.h"
#include "platform/linux/session_bus.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/standard_descriptors.h"
#include "platform/linux/text_bar/text_status_bar.h"
#include "platform/linux/write_all.h"
#include "platform/platform.h"

namespace {

using namespace quillbar::platform::linux_desktop;

constexpr int kFailureStatus = 1;
// As for every Unix program that was called wrongly.
constexpr int kUsageStatus = 2;
// As shells report a process that a signal ended: 128 + its number.
constexpr int kSignalStatusBase = 128;

// The ticker URL is https with no port of its own.
constexpr std::uint16_t kApiPort = 443;

const char* environmentVariable(const char* name) { return std::getenv(name); }

// In place of an app sandbox: from here on the process can read only what
// it needs, write and execute nothing, and connect by TCP only to the
// API's port, DNS's and the proxy's, and to the session bus. Done while the process has one thread, so that every
// thread started later (GDBus's, GLib's, libcurl's resolver) inherits it. Says on standard error what the kernel would
// not confine, and each file named in the environment that cannot be read.
void applyConfinement() {
  for (const std::string& unreadable : unreadableNamedFiles(environmentVariable)) reportProblem(unreadable);
  if (const Done confined = confineProcess(defaultConfinementPolicy(environmentVariable, kApiPort)); !confined) {
    reportProblem(confined.failure().reason);
  }
}

// What both delegates get from Linux beside the status bar and the lines'
// output.
struct LinuxServices {
  GlibTimers timers;
  RouteTableReachability reachability;
  CurlHttpClient httpClient;
  IcuTextFormatting textFormatting{environmentVariable};

  quillbar::platform::Platform platformFor(quillbar::platform::StatusBar& statusBar, MainLoopApplication& application,
                                           quillbar::platform::StandardOutput& outputLines) {
    return {statusBar, timers, application, reachability, httpClient, outputLines, textFormatting};
  }
};

// Runs the delegate until it ends, a signal or a failure, and gives the exit
// status. afterLoop runs as soon as the loop has ended, before the platform
// lets go of what may hold on for a while (a request still waiting for the
// network).
template <typename Delegate>
int runDelegate(MainLoopApplication& application, quillbar::platform::StatusBar& statusBar,
                quillbar::platform::StandardOutput& outputLines, const std::function<void()>& afterLoop) {
  LinuxServices services;
  auto delegate = Delegate::create(services.platformFor(statusBar, application, outputLines));
  delegate->applicationDidFinishLaunching();
  application.endOnTerminationSignals();
  application.run();
  delegate->applicationWillTerminate();
  afterLoop();
  return application.exitStatus();
}

int runOnPanel(MainLoopApplication& application) {
  Result<std::unique_ptr<SessionBus>> connecting = SessionBus::connect(application);
  if (!connecting) {
    reportProblem(connecting.failure().reason);
    return kFailureStatus;
  }
  SessionBus& bus = *connecting.value();
  // The item goes on the bus when the bus's handshake is done, and into the
  // panel once no other quillbar's item is there: the first request need
  // not wait for either.
  DbusStatusBar statusBar;
  std::optional<SingleInstance> instance;
  bus.whenConnected([&](GDBusConnection* connection) {
    statusBar.connect(connection);
    instance.emplace(connection, application, [&statusBar] { statusBar.enterPanel(); });
  });
  ConsoleOutput outputLines(STDOUT_FILENO);
  // The item leaves the panel at once, not when the last pending request
  // lets go of the delegate that holds it.
  return runDelegate<quillbar::AppDelegate>(application, statusBar, outputLines, [&bus] { bus.leave(); });
}

// A bar reads standard output; its closing ends quillbar.
BarOutput::Ends textBarEnds(MainLoopApplication& application) {
  return {.closedByReader = [&application] { application.terminate(); },
          .failed = [&application](const Failure& failure) { application.fail(failure.reason); }};
}

int runInTextBar(MainLoopApplication& application, TextBarFormat format) {
  TextStatusBar statusBar(format, STDOUT_FILENO, textBarEnds(application));
  // Standard output carries the bar's lines alone.
  ConsoleOutput outputLines(STDERR_FILENO);
  return runDelegate<quillbar::AppDelegate>(application, statusBar, outputLines, [] {});
}

// One fetch for a bar that runs quillbar at an interval. The price's line
// is written as soon as the loop has ended, before the platform goes; a
// failed write of it fails the run. A signal that ends the wait for it
// ends quillbar as shells report a process the signal killed, nothing on
// standard output: whoever stopped it must not read a success.
int runOnce(MainLoopApplication& application, TextBarFormat format) {
  TextStatusBar statusBar(format, STDOUT_FILENO, textBarEnds(application));
  ConsoleOutput outputLines(STDERR_FILENO);
  const int exitStatus = runDelegate<quillbar::OneShotDelegate>(application, statusBar, outputLines, [&] {
    if (!application.endingSignal()) statusBar.flush();
  });
  if (const std::optional<int> signal = application.endingSignal()) return kSignalStatusBase + *signal;
  return exitStatus;
}

int answer(const std::string& text) {
  Done written = writeAll(STDOUT_FILENO, text);
  if (!written) reportProblem("cannot write the answer: " + written.failure().reason);
  return written ? EXIT_SUCCESS : kFailureStatus;
}

// The first code of quillbar's own that runs, which the dynamic loader
// calls from .preinit_array before any library's constructor, long before
// main and any thread. GLib fixes its allocator in its constructor: what
// bus peers send must not leave the panel item holding memory for good. A
// SIGTERM that comes while quillbar starts ends it as one that comes later
// does: the signals are held from here. And no descriptor has been opened
// yet that could take the number of a closed standard one.
using ProgramInitializer = void (*)(int, char**, char**);
void startFirst(int, char**, char**) {
#if !GLIB_CHECK_VERSION(2, 76, 0)
  turnGlibSliceOff();
#endif
  MainLoopApplication::holdTerminationSignals();
  if (const Done opened = openClosedStandardDescriptors(); !opened) {
    reportProblem(opened.failure().reason);
    _exit(kFailureStatus);
  }
}
[[gnu::used, gnu::section(".preinit_array")]] ProgramInitializer startFirstEntry = startFirst;

}  // namespace

int main(int argc, char** argv) {
  Result<CommandLine> commandLine = readCommandLine({argv + 1, argv + argc});
  if (!commandLine) {
    reportProblem(commandLine.failure().reason);
    return kUsageStatus;
  }
  switch (commandLine.value().action) {
    case CommandLine::Action::kShowHelp:
      return answer(helpText(static_cast<int>(quillbar::OneShotDelegate::kTimeoutSeconds)));
    case CommandLine::Action::kShowVersion:
      return answer(versionText());
    case CommandLine::Action::kRun:
      break;
  }
  applyConfinement();
  // A write to a pipe whose reader is gone fails with EPIPE instead of
  // killing the process: a text bar that closes is an ordinary end.
  std::signal(SIGPIPE, SIG_IGN);
  MainLoopApplication application;
  const auto& textBar = commandLine.value().textBar;
  if (commandLine.value().once) return runOnce(application, *textBar);
  return textBar ? runInTextBar(application, *textBar) : runOnPanel(application);
}
