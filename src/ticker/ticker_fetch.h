#pragma once

#include <functional>

#include "platform/http_client.h"
#include "platform/network_reachability.h"
#include "platform/standard_output.h"
#include "ticker/ticker_record.h"

namespace quillbar {

// The logic's only contact with the network: the reachability gate, the
// request for the ticker, the shape check of the answer and the failure
// lines. The first object of every good answer goes to whoever asked.
class TickerFetch {
 public:
  using RecordHandler = std::function<void(const TickerRecord& record)>;

  // Why an answer gave no record.
  enum class Miss {
    // A transport failure or a body that is not JSON: the failure lines
    // have been written.
    NoJson,
    // JSON that is not a non-empty array of objects: dropped silently.
    WrongShape,
  };
  using MissHandler = std::function<void(Miss miss)>;

  // What fetchPrice did.
  enum class Start {
    Requested,
    // The network was unreachable: nothing was requested or written.
    Unreachable,
    // The previous request has not been answered yet: a second one would
    // only pile up connections, and its answer could land before the older
    // one's and be overwritten by stale figures.
    StillPending,
  };

  TickerFetch(platform::NetworkReachability& reachability, platform::HttpClient& httpClient,
              platform::StandardOutput& standardOutput);
  TickerFetch(const TickerFetch&) = delete;
  TickerFetch& operator=(const TickerFetch&) = delete;

  // Requests the ticker. The record of a good answer is handed to onRecord,
  // and an answer without one to onMiss, if given; the pending request holds
  // both, and whatever they hold, until its answer has been handled, so the
  // caller's handlers must keep this fetch alive too (its owner holds both).
  Start fetchPrice(RecordHandler onRecord, MissHandler onMiss = nullptr);

  // The response handler: the failure lines for an answer without JSON,
  // silence for JSON of another shape, else the first object to onRecord.
  void applyTicker(const platform::JsonOutcome& outcome, const RecordHandler& onRecord,
                   const MissHandler& onMiss = nullptr);

 private:
  platform::NetworkReachability& reachability_;
  platform::HttpClient& httpClient_;
  platform::StandardOutput& standardOutput_;
  bool requestPending_ = false;
};

}  // namespace quillbar
