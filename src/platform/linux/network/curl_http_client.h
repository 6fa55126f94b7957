#pragma once

#include <curl/curl.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/http_client.h"
#include "platform/linux/network/curl_http_client_options.h"
#include "platform/linux/network/curl_library_reference.h"
#include "platform/linux/network/curl_transfer.h"
#include "platform/linux/network/glib_curl_multi.h"
#include "platform/linux/owned_glib_source.h"

namespace quillbar::platform::linux_desktop {

// HTTPS GETs on the GLib main loop of the constructing thread, with no
// thread of its own. Every transport failure is an empty outcome; the HTTP
// status is not looked at.
//
// Completions run from an idle source of their own, one per dispatch, so a
// completion may start a request or destroy the client. Destroying the
// client cancels what is in flight: those completions never run.
class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(CurlHttpClientOptions options = {});
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;
  ~CurlHttpClient() override;

  void requestJson(const std::string& url, std::function<void(JsonOutcome)> completion) override;

 private:
  struct InFlight {
    std::unique_ptr<CurlTransfer> transfer;
    std::function<void(JsonOutcome)> completion;
  };
  struct Finished {
    std::function<void(JsonOutcome)> completion;
    JsonOutcome outcome;
  };

  void onTransferFinished(CURL* handle, CURLcode result);
  void deliverLater(Finished finished);
  static gboolean onDeliveryDue(gpointer self);

  CurlLibraryReference library_;
  CurlHttpClientOptions options_;
  MainContextPointer context_ = threadDefaultContext();
  // While a transfer is in flight, and until its completion is delivered.
  std::optional<GlibCurlMulti> multi_;
  std::unordered_map<CURL*, InFlight> inFlight_;
  std::deque<Finished> undelivered_;
  OwnedGlibSource delivery_;
};

}  // namespace quillbar::platform::linux_desktop
