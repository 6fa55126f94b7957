#include "platform/linux/network/curl_http_client.h"

#include <cstdlib>
#include <utility>

#include "platform/linux/heap_trim.h"

namespace quillbar::platform::linux_desktop {

namespace {

const char* processEnvironment(const char* name) { return std::getenv(name); }

}  // namespace

CurlHttpClient::CurlHttpClient(CurlHttpClientOptions options) : options_(std::move(options)) {
  if (!options_.trustStore) options_.trustStore = findTrustStore(processEnvironment);
}

CurlHttpClient::~CurlHttpClient() {
  for (const auto& [handle, inFlight] : inFlight_) multi_->remove(handle);
  inFlight_.clear();
  undelivered_.clear();
  delivery_.reset();
}

void CurlHttpClient::requestJson(const std::string& url, std::function<void(JsonOutcome)> completion) {
  auto transfer = std::make_unique<CurlTransfer>(url, options_);
  CURL* handle = transfer->handle();
  if (!multi_) multi_.emplace([this](CURL* finished, CURLcode result) { onTransferFinished(finished, result); });
  if (handle == nullptr || !multi_->add(handle)) {
    deliverLater({std::move(completion), std::nullopt});
    return;
  }
  inFlight_.emplace(handle, InFlight{std::move(transfer), std::move(completion)});
}

void CurlHttpClient::onTransferFinished(CURL* handle, CURLcode result) {
  auto found = inFlight_.find(handle);
  if (found == inFlight_.end()) return;
  multi_->remove(handle);
  InFlight finished = std::move(found->second);
  inFlight_.erase(found);
  deliverLater({std::move(finished.completion), finished.transfer->outcome(result)});
}

void CurlHttpClient::deliverLater(Finished finished) {
  undelivered_.push_back(std::move(finished));
  if (delivery_ == nullptr)
    delivery_ = attachSource(g_idle_source_new(), context_.get(), &CurlHttpClient::onDeliveryDue, this);
}

gboolean CurlHttpClient::onDeliveryDue(gpointer self) {
  auto& client = *static_cast<CurlHttpClient*>(self);
  Finished next = std::move(client.undelivered_.front());
  client.undelivered_.pop_front();
  const bool more = !client.undelivered_.empty();
  if (!more) client.delivery_.reset();
  // With nothing in flight the multi handle goes, and with it what libcurl
  // keeps there between transfers (its socket hash, its caches of hosts and
  // connections, each transfer's connection being closed anyway); the next
  // request makes a new one.
  if (client.inFlight_.empty()) {
    client.multi_.reset();
    // What the fetches left (their TLS buffers, the body, what the
    // completion makes and drops) goes back once the completion is done,
    // a fetch being minutes away from the next.
    HeapTrim::ofProcess().requestTrim();
  }
  // Last, and nothing of the client is touched after it: the completion may
  // destroy the client or start requests.
  next.completion(std::move(next.outcome));
  return more ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace quillbar::platform::linux_desktop
