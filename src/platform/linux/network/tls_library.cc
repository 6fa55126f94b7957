#include "platform/linux/network/tls_library.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdint>
#include <string_view>

namespace quillbar::platform::linux_desktop {
namespace {

// libssl's and libcrypto's own signatures and flags (part of their ABI since
// 1.1.0), with their types left opaque.
using ClientMethod = const void* (*)();
using NewContext = void* (*)(const void* method);
using FreeContext = void (*)(void* context);
using Initialise = int (*)(std::uint64_t options, const void* settings);
constexpr std::uint64_t kNoCryptoErrorTexts = 0x00000001;  // OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS
constexpr std::uint64_t kNoSslErrorTexts = 0x00100000;     // OPENSSL_INIT_NO_LOAD_SSL_STRINGS

bool curlUsesOpenSsl() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info != nullptr && info->ssl_version != nullptr && std::string_view(info->ssl_version).starts_with("OpenSSL/");
}

template <typename Function>
Function loadedFunction(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void leaveOutTlsErrorTexts() {
  if (!curlUsesOpenSsl()) return;
  // OpenSSL settles each of these once, at its first initialisation that
  // names it; libcurl's own, which follows, names neither.
  if (auto initialiseCrypto = loadedFunction<Initialise>("OPENSSL_init_crypto")) {
    initialiseCrypto(kNoCryptoErrorTexts, nullptr);
  }
  if (auto initialiseSsl = loadedFunction<Initialise>("OPENSSL_init_ssl")) initialiseSsl(kNoSslErrorTexts, nullptr);
}

void warmUpTlsLibrary() {
  if (!curlUsesOpenSsl()) return;
  auto clientMethod = loadedFunction<ClientMethod>("TLS_client_method");
  auto newContext = loadedFunction<NewContext>("SSL_CTX_new");
  auto freeContext = loadedFunction<FreeContext>("SSL_CTX_free");
  if (clientMethod == nullptr || newContext == nullptr || freeContext == nullptr) return;
  if (void* context = newContext(clientMethod())) freeContext(context);
}

}  // namespace quillbar::platform::linux_desktop
