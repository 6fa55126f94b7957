#include "platform/linux/network/curl_transfer.h"

#include <filesystem>
#include <initializer_list>

#include "platform/json_decoding.h"
#include "platform/linux/version.h"

namespace quillbar::platform::linux_desktop {
namespace {

constexpr long kMaxRedirects = 5;

std::string userAgent() { return "quillbar/" + std::string(kVersion); }

// Null, not empty, for none: an empty path would be tried as one.
const char* pathOrNull(const std::filesystem::path& path) { return path.empty() ? nullptr : path.c_str(); }

bool allSucceeded(std::initializer_list<CURLcode> results) {
  for (CURLcode result : results) {
    if (result != CURLE_OK) return false;
  }
  return true;
}

}  // namespace

CurlTransfer::CurlTransfer(const std::string& url, const CurlHttpClientOptions& options) : handle_(curl_easy_init()) {
  configured_ = handle_ != nullptr && configure(url, options);
}

bool CurlTransfer::configure(const std::string& url, const CurlHttpClientOptions& options) {
  CURL* handle = handle_.get();
  const std::string agent = userAgent();  // libcurl copies strings it is given
  const TrustStore store = options.trustStore.value_or(TrustStore{});
  return allSucceeded({
      curl_easy_setopt(handle, CURLOPT_URL, url.c_str()),
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L),
      curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https"),
      curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https"),
      curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L),
      curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects),
      curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L),
      curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L),
      // Null for none: libcurl would otherwise trust its built-in paths.
      curl_easy_setopt(handle, CURLOPT_CAINFO, pathOrNull(store.bundleFile)),
      curl_easy_setopt(handle, CURLOPT_CAPATH, pathOrNull(store.hashedDirectory)),
      curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count())),
      curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count())),
      // Refuses early when the Content-Length already says too much.
      curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes)),
      // Empty: every encoding this libcurl can decode.
      curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, ""),
      curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str()),
      // Time-outs by signal would interrupt the whole program.
      curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L),
      // The next request is minutes away, and the server has closed the
      // connection by then: kept, it would only hold its TLS state and
      // buffers until then.
      curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L),
      // A resolver thread still waiting for DNS ends with the process: Quit would otherwise wait for it.
      curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L),
      curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBodyData),
      curl_easy_setopt(handle, CURLOPT_WRITEDATA, this),
  });
}

std::size_t CurlTransfer::onBodyData(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  const std::size_t bytes = size * count;
  // Decoded bytes are counted, so a small compressed body cannot grow past the cap.
  // Returning fewer bytes than given aborts the transfer.
  if (bytes > kMaxBodyBytes - transfer.body_.size()) return 0;
  transfer.body_.append(data, bytes);
  return bytes;
}

JsonOutcome CurlTransfer::outcome(CURLcode result) const {
  // The status is not looked at: an error page that is JSON decodes too.
  if (result != CURLE_OK) return std::nullopt;
  return decodeJson(body_);
}

}  // namespace quillbar::platform::linux_desktop
