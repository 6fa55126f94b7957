#pragma once

#include <curl/curl.h>

#include "platform/linux/network/tls_library.h"

namespace quillbar::platform::linux_desktop {

// One hold on libcurl's global state, which libcurl counts: the state lives
// while any hold does. Declare it before every libcurl handle it outlives.
class CurlLibraryReference {
 public:
  CurlLibraryReference() {
    leaveOutTlsErrorTexts();
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }
  CurlLibraryReference(const CurlLibraryReference&) = delete;
  CurlLibraryReference& operator=(const CurlLibraryReference&) = delete;
  ~CurlLibraryReference() { curl_global_cleanup(); }
};

}  // namespace quillbar::platform::linux_desktop
