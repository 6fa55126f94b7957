#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/http_client.h"
#include "platform/linux/network/curl_http_client_options.h"

namespace quillbar::platform::linux_desktop {

// One GET on its own easy handle: the handle set up the one way quillbar
// fetches, and the body that arrives.
class CurlTransfer {
 public:
  // Bodies past this are a failure, whatever the Content-Length said.
  static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

  CurlTransfer(const std::string& url, const CurlHttpClientOptions& options);
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // The handle, or null when it could not be made or set up in full: a
  // handle lacking a setting (HTTPS only, verification) is never started.
  CURL* handle() const { return configured_ ? handle_.get() : nullptr; }

  // The decoded body after the transfer ended with result; none after any
  // transport failure or a body that is not JSON.
  JsonOutcome outcome(CURLcode result) const;

 private:
  struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  };

  bool configure(const std::string& url, const CurlHttpClientOptions& options);
  static std::size_t onBodyData(char* data, std::size_t size, std::size_t count, void* self);

  std::unique_ptr<CURL, EasyCleanup> handle_;
  std::string body_;
  bool configured_ = false;
};

}  // namespace quillbar::platform::linux_desktop
