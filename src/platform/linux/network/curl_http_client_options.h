#pragma once

#include <chrono>
#include <string>

namespace quillbar::platform::linux_desktop {

// What a CurlHttpClient may be told; production keeps every default.
struct CurlHttpClientOptions {
  // The hashed directory (`openssl rehash`) of trusted CA certificates,
  // searched by issuer. The CA bundle file is never read.
  std::string caDirectory = "/etc/ssl/certs";
  // Until the TCP and TLS handshakes are done.
  std::chrono::milliseconds connectTimeout = std::chrono::seconds(10);
  // The whole request, redirects included.
  std::chrono::milliseconds totalTimeout = std::chrono::seconds(30);
};

}  // namespace quillbar::platform::linux_desktop
