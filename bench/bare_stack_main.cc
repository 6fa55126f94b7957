// The baseline of the memory figures: a bare process with quillbar's stack.
// It links the libraries quillbar links and starts them as quillbar does —
// connects to the session bus (which starts GDBus's worker thread), holds
// libcurl's global state and one multi handle, makes one ICU currency
// formatter and formats one price — then idles on the GLib main loop until
// SIGTERM or SIGINT, waking on the same 2-s tick as quillbar's retry timer
// (a CLOCK_BOOTTIME timerfd watched by the GLib loop, read at each tick) and
// doing nothing else in it. It fetches nothing and exports nothing.
//
// Prints "ready" on standard output once all of that is done.

#include <curl/curl.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// quillbar's retry interval.
constexpr time_t kTickSeconds = 2;

gboolean readTick(gint descriptor, GIOCondition, gpointer) {
  std::uint64_t expirations = 0;
  if (read(descriptor, &expirations, sizeof expirations) < 0) return G_SOURCE_CONTINUE;
  return G_SOURCE_CONTINUE;
}

// The tick as quillbar's GlibTimers makes it.
bool startTick() {
  const int descriptor = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  const itimerspec schedule{.it_interval = {kTickSeconds, 0}, .it_value = {kTickSeconds, 0}};
  if (descriptor < 0 || timerfd_settime(descriptor, 0, &schedule, nullptr) != 0) return false;
  GSource* watch = g_unix_fd_source_new(descriptor, G_IO_IN);
  g_source_set_callback(watch, G_SOURCE_FUNC(readTick), nullptr, nullptr);
  g_source_attach(watch, nullptr);
  return true;
}

gboolean quitLoop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

// The same locale quillbar reads for money: LC_ALL, then LC_MONETARY, then LANG.
std::string monetaryLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MONETARY", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

std::string formatOnePrice() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> formatter(
      icu::NumberFormat::createCurrencyInstance(icu::Locale::createCanonical(monetaryLocaleName().c_str()), status));
  if (U_FAILURE(status) || !formatter) return {};
  icu::UnicodeString text;
  formatter->format(3.42, text);
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

}  // namespace

int main() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "bare stack: no session bus: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURLM* multi = curl_multi_init();
  if (formatOnePrice().empty()) {
    std::fprintf(stderr, "bare stack: ICU made no currency text\n");
    return 1;
  }

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGINT, quitLoop, loop);
  g_unix_signal_add(SIGTERM, quitLoop, loop);
  if (!startTick()) {
    std::fprintf(stderr, "bare stack: no timerfd\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  g_main_loop_run(loop);

  g_main_loop_unref(loop);
  curl_multi_cleanup(multi);
  curl_global_cleanup();
  g_object_unref(bus);
  return 0;
}
