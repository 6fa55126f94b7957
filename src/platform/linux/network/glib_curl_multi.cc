#include "platform/linux/network/glib_curl_multi.h"

#include <glib-unix.h>

#include <utility>
#include <vector>

namespace quillbar::platform::linux_desktop {
namespace {

GIOCondition conditionFor(int what) {
  int condition = G_IO_ERR | G_IO_HUP;
  if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) condition |= G_IO_IN;
  if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) condition |= G_IO_OUT;
  return static_cast<GIOCondition>(condition);
}

int eventsFor(GIOCondition condition) {
  int events = 0;
  // A hang-up is news for the reader: libcurl sees the end when it reads.
  if ((condition & (G_IO_IN | G_IO_HUP)) != 0) events |= CURL_CSELECT_IN;
  if ((condition & G_IO_OUT) != 0) events |= CURL_CSELECT_OUT;
  if ((condition & G_IO_ERR) != 0) events |= CURL_CSELECT_ERR;
  return events;
}

}  // namespace

GlibCurlMulti::GlibCurlMulti(TransferFinished onFinished)
    : onFinished_(std::move(onFinished)), multi_(curl_multi_init()) {
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &GlibCurlMulti::onSocketChange);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &GlibCurlMulti::onTimerChange);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

GlibCurlMulti::~GlibCurlMulti() {
  // Cleaning up closes cached connections, which still calls onSocketChange.
  curl_multi_cleanup(multi_);
  socketWatches_.clear();
  timer_.reset();
}

bool GlibCurlMulti::add(CURL* handle) { return multi_ != nullptr && curl_multi_add_handle(multi_, handle) == CURLM_OK; }

void GlibCurlMulti::remove(CURL* handle) { curl_multi_remove_handle(multi_, handle); }

int GlibCurlMulti::onSocketChange(CURL*, curl_socket_t socket, int what, void* self, void*) {
  static_cast<GlibCurlMulti*>(self)->watchSocket(socket, what);
  return 0;
}

void GlibCurlMulti::watchSocket(curl_socket_t socket, int what) {
  // GLib cannot change what an fd source waits for, so a change is a new source.
  socketWatches_.erase(socket);
  if (what == CURL_POLL_REMOVE) return;
  GSource* watch = g_unix_fd_source_new(socket, conditionFor(what));
  socketWatches_.emplace(socket,
                         attachSource(watch, context_.get(), G_SOURCE_FUNC(&GlibCurlMulti::onSocketReady), this));
}

int GlibCurlMulti::onTimerChange(CURLM*, long timeoutMilliseconds, void* self) {
  auto& multi = *static_cast<GlibCurlMulti*>(self);
  multi.timer_.reset();
  if (timeoutMilliseconds < 0) return 0;
  // Even a zero time-out waits for the loop: libcurl must not be called back
  // from inside its own timer callback.
  GSource* timeout = g_timeout_source_new(static_cast<guint>(timeoutMilliseconds));
  multi.timer_ = attachSource(timeout, multi.context_.get(), &GlibCurlMulti::onTimerDue, self);
  return 0;
}

gboolean GlibCurlMulti::onSocketReady(gint socket, GIOCondition condition, gpointer self) {
  static_cast<GlibCurlMulti*>(self)->act(socket, eventsFor(condition));
  // libcurl may have replaced or dropped this watch meanwhile; a dropped
  // source is not dispatched again whatever is returned.
  return G_SOURCE_CONTINUE;
}

gboolean GlibCurlMulti::onTimerDue(gpointer self) {
  auto& multi = *static_cast<GlibCurlMulti*>(self);
  // libcurl's timer is one-shot; it sets the next one while acting.
  multi.timer_.reset();
  multi.act(CURL_SOCKET_TIMEOUT, 0);
  return G_SOURCE_REMOVE;
}

void GlibCurlMulti::act(curl_socket_t socket, int events) {
  int running = 0;
  curl_multi_socket_action(multi_, socket, events, &running);
  reportFinished();
}

void GlibCurlMulti::reportFinished() {
  // Collected first: removing a handle invalidates the messages still queued.
  std::vector<std::pair<CURL*, CURLcode>> finished;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg == CURLMSG_DONE) finished.emplace_back(message->easy_handle, message->data.result);
  }
  for (const auto& [handle, result] : finished) onFinished_(handle, result);
}

}  // namespace quillbar::platform::linux_desktop
