/*
 * Lets one ticker request run at a time and sorts its answer. fetchPrice refuses an unreachable
 * network or a pending request, and otherwise sends a callback that hands the answer to
 * applyTicker. That passes on a record or reports a miss, and requestPending_ links the two
 * halves.
 */
#include "ticker/ticker_fetch.h"

#include <algorithm>
#include <utility>

#include "ticker/connectivity.h"
#include "ticker/endpoint.h"

namespace quillbar {
namespace {

// all_of holds for an empty array too, so applyTicker tests empty() itself before it calls
// front().
bool isArrayOfObjects(const nlohmann::json& value) {
  return value.is_array() &&
         std::all_of(value.begin(), value.end(), [](const nlohmann::json& element) { return element.is_object(); });
}

}  // namespace

TickerFetch::TickerFetch(platform::NetworkReachability& reachability, platform::HttpClient& httpClient,
                         platform::StandardOutput& standardOutput)
    : reachability_(reachability), httpClient_(httpClient), standardOutput_(standardOutput) {}

TickerFetch::Start TickerFetch::fetchPrice(RecordHandler onRecord, MissHandler onMiss) {
  if (!Connectivity::isNetworkReachable(reachability_)) return Start::Unreachable;
  if (requestPending_) return Start::StillPending;
  // Set before the call, so an answer delivered inside requestJson still leaves the flag false.
  requestPending_ = true;
  httpClient_.requestJson(tickerEndpointUrl(), [this, onRecord = std::move(onRecord),
                                                onMiss = std::move(onMiss)](platform::JsonOutcome outcome) {
    // Cleared before the handlers run, so a handler may call fetchPrice again without getting
    // StillPending.
    requestPending_ = false;
    applyTicker(outcome, onRecord, onMiss);
  });
  return Start::Requested;
}

void TickerFetch::applyTicker(const platform::JsonOutcome& outcome, const RecordHandler& onRecord,
                              const MissHandler& onMiss) {
  if (!outcome) {
    standardOutput_.writeLine("data pull failed");
    // The printed form of the absent decoded array.
    standardOutput_.writeLine("nil");
    if (onMiss) onMiss(Miss::NoJson);
    return;
  }
  // Wrong shapes, the empty array among them, write no line.
  if (!isArrayOfObjects(*outcome) || outcome->empty()) {
    if (onMiss) onMiss(Miss::WrongShape);
    return;
  }
  onRecord(outcome->front());
}

}  // namespace quillbar
