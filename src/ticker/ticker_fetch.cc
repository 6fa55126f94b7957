#include <algorithm>

#include "app/app_delegate.h"
#include "display/show_ticker.h"
#include "ticker/endpoint.h"

namespace quillbar {
namespace {

bool isArrayOfObjects(const nlohmann::json& value) {
  return value.is_array() &&
         std::all_of(value.begin(), value.end(), [](const nlohmann::json& element) { return element.is_object(); });
}

}  // namespace

void AppDelegate::fetchPrice() {
  if (!Connectivity::isNetworkReachable(platform_.networkReachability)) return;
  // The completion holds the delegate until it has run. No request is
  // tracked: answers apply in the order they arrive.
  platform_.httpClient.requestJson(tickerEndpointUrl(), [self = shared_from_this()](platform::JsonOutcome outcome) {
    self->applyTicker(std::move(outcome));
  });
}

void AppDelegate::applyTicker(platform::JsonOutcome outcome) {
  if (!outcome) {
    platform_.standardOutput.writeLine("data pull failed");
    // The printed form of the absent decoded array.
    platform_.standardOutput.writeLine("nil");
    return;
  }
  // Wrong shapes, the empty array among them, are dropped silently and
  // leave the display as it was.
  if (!isArrayOfObjects(*outcome) || outcome->empty()) return;
  showTicker(*this, outcome->front());
}

}  // namespace quillbar
