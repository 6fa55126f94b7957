#pragma once

#include <curl/curl.h>
#include <glib.h>

#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/linux/owned_glib_source.h"

namespace quillbar::platform::linux_desktop {

// libcurl's multi interface driven by a GLib main context: a watch for every
// socket libcurl names, one timeout for libcurl's one timer, and no thread.
// Sources go to the thread-default main context of the constructing thread.
class GlibCurlMulti {
 public:
  // Told about each finished transfer, from the main loop and never from
  // inside a libcurl call, so it may remove the handle at once.
  using TransferFinished = std::function<void(CURL* handle, CURLcode result)>;

  explicit GlibCurlMulti(TransferFinished onFinished);
  GlibCurlMulti(const GlibCurlMulti&) = delete;
  GlibCurlMulti& operator=(const GlibCurlMulti&) = delete;
  ~GlibCurlMulti();

  // Starts driving the transfer; false when libcurl refuses it.
  bool add(CURL* handle);
  // Stops the transfer, finished or not; it is not reported.
  void remove(CURL* handle);

 private:
  static int onSocketChange(CURL* handle, curl_socket_t socket, int what, void* self, void* socketData);
  static int onTimerChange(CURLM* multi, long timeoutMilliseconds, void* self);
  static gboolean onSocketReady(gint socket, GIOCondition condition, gpointer self);
  static gboolean onTimerDue(gpointer self);

  void watchSocket(curl_socket_t socket, int what);
  // Lets libcurl act on a ready socket or its timer, then reports what ended.
  void act(curl_socket_t socket, int events);
  void reportFinished();

  TransferFinished onFinished_;
  MainContextPointer context_ = threadDefaultContext();
  CURLM* multi_;
  std::unordered_map<curl_socket_t, OwnedGlibSource> socketWatches_;
  OwnedGlibSource timer_;
};

}  // namespace quillbar::platform::linux_desktop
