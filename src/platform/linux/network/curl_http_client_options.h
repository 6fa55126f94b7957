#pragma once

#include <chrono>
#include <optional>

#include "platform/linux/network/trust_store.h"

namespace quillbar::platform::linux_desktop {

// What a CurlHttpClient may be told; production keeps every default.
struct CurlHttpClientOptions {
  // The certificates trusted; none: findTrustStore() from the process's
  // environment when the client is made. libcurl's built-in paths are
  // never read.
  std::optional<TrustStore> trustStore;
  // Until the TCP and TLS handshakes are done.
  std::chrono::milliseconds connectTimeout = std::chrono::seconds(10);
  // The whole request, redirects included.
  std::chrono::milliseconds totalTimeout = std::chrono::seconds(30);
};

}  // namespace quillbar::platform::linux_desktop
