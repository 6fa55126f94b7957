#include "platform/linux/network/tls_library_warm_up.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <string_view>

namespace quillbar::platform::linux_desktop {
namespace {

// libssl's own signatures, with its types left opaque: the library is the
// one libcurl loaded, looked up by name, so that quillbar needs neither
// OpenSSL's headers nor a link of its own to it.
using ClientMethod = const void* (*)();
using NewContext = void* (*)(const void* method);
using FreeContext = void (*)(void* context);

bool curlUsesOpenSsl() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info != nullptr && info->ssl_version != nullptr && std::string_view(info->ssl_version).starts_with("OpenSSL/");
}

template <typename Function>
Function loadedFunction(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void warmUpTlsLibrary() {
  if (!curlUsesOpenSsl()) return;
  auto clientMethod = loadedFunction<ClientMethod>("TLS_client_method");
  auto newContext = loadedFunction<NewContext>("SSL_CTX_new");
  auto freeContext = loadedFunction<FreeContext>("SSL_CTX_free");
  if (clientMethod == nullptr || newContext == nullptr || freeContext == nullptr) return;
  if (void* context = newContext(clientMethod())) freeContext(context);
}

}  // namespace quillbar::platform::linux_desktop
