#include "platform/linux/network/tls_library.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <string_view>

namespace quillbar::platform::linux_desktop {
namespace {

// A libcurl built on another TLS library leaves OpenSSL unused: nothing to
// set up then.
bool curlUsesOpenSsl() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info != nullptr && info->ssl_version != nullptr && std::string_view(info->ssl_version).starts_with("OpenSSL/");
}

}  // namespace

void leaveOutTlsErrorTexts() {
  if (!curlUsesOpenSsl()) return;
  // OpenSSL settles each of these once, at its first initialisation that
  // names it; libcurl's own, which follows, names neither.
  OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_NO_LOAD_SSL_STRINGS, nullptr);
}

}  // namespace quillbar::platform::linux_desktop
