// The process entry: builds the Linux platform, hands it to the delegate and
// gives control to the main loop. Reads no arguments of its own.

#include <gio/gio.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/app_delegate.h"
#include "platform/linux/confinement/confine_process.h"
#include "platform/linux/confinement/default_confinement_policy.h"
#include "platform/linux/console_output.h"
#include "platform/linux/glib_timers.h"
#include "platform/linux/icu_text_formatting.h"
#include "platform/linux/main_loop_application.h"
#include "platform/linux/network/curl_http_client.h"
#include "platform/linux/network/route_table_reachability.h"
#include "platform/linux/panel/dbus_status_bar.h"
#include "platform/linux/problem_report.h"

namespace {

using namespace quillbar::platform::linux_desktop;

// The session bus, or null with the reason in `reason`.
GDBusConnection* connectSessionBus(std::string& reason) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    reason = error->message;
    g_error_free(error);
  }
  return bus;
}

void onBusClosed(GDBusConnection*, gboolean, GError*, gpointer application) {
  static_cast<MainLoopApplication*>(application)->fail("the session bus went away; the panel item is gone");
}

// The ticker URL is https with no port of its own.
constexpr std::uint16_t kApiPort = 443;

const char* environmentVariable(const char* name) { return std::getenv(name); }

// In place of an app sandbox: from here on the process can read only what
// it needs, write and execute nothing, and connect only to the API and the
// session bus. Done while the process has one thread, so that every thread
// started later (GDBus's, GLib's, libcurl's resolver) inherits it. Says on
// standard error what the kernel would not confine.
void confineFromTheStart() {
  if (const Done confined = confineProcess(defaultConfinementPolicy(environmentVariable, kApiPort)); !confined) {
    reportProblem(confined.failure().reason);
  }
}

// GDBus would raise SIGTERM when the bus goes, which reads as a Quit; the
// bus going away is a failure.
void failWhenBusCloses(GDBusConnection* bus, MainLoopApplication& application) {
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  g_signal_connect(bus, "closed", G_CALLBACK(onBusClosed), &application);
}

}  // namespace

int main() {
  confineFromTheStart();
  MainLoopApplication application;
  std::string busUnreachableReason;
  GDBusConnection* bus = connectSessionBus(busUnreachableReason);
  if (bus != nullptr) failWhenBusCloses(bus, application);

  DbusStatusBar statusBar(bus, busUnreachableReason);
  GlibTimers timers;
  RouteTableReachability reachability;
  CurlHttpClient httpClient;
  ConsoleOutput standardOutput;
  IcuTextFormatting textFormatting(environmentVariable);

  auto delegate = quillbar::AppDelegate::create(
      {statusBar, timers, application, reachability, httpClient, standardOutput, textFormatting});
  delegate->applicationDidFinishLaunching();
  application.endOnTerminationSignals();
  int exitStatus = application.run();
  delegate->applicationWillTerminate();
  if (bus != nullptr) g_object_unref(bus);
  return exitStatus;
}
