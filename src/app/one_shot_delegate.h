#pragma once

#include <memory>
#include <string_view>

#include "app/ticker_delegate.h"

namespace quillbar {

// The application for a bar that runs quillbar at an interval and shows
// what it printed: one fetch behind the reachability gate, the price shown
// once, and the end. Without a price it ends with a failure that says why,
// so that the bar keeps or greys its last text; a bar that shows failures
// shows "no price" and the reason.
class OneShotDelegate : public TickerDelegate, public std::enable_shared_from_this<OneShotDelegate> {
 public:
  // The whole fetch, from the name lookup to the last byte: the bar waits
  // for the command, and a stalled server must not hold it there.
  static constexpr double kTimeoutSeconds = 5;

  // The pending request and the deadline refer back to the delegate, so it
  // is always owned by a shared pointer.
  static std::shared_ptr<OneShotDelegate> create(platform::Platform platform);

  // Fetches, or fails at once when the network is unreachable.
  void applicationDidFinishLaunching();

 private:
  explicit OneShotDelegate(platform::Platform platform);

  void show(const TickerRecord& record);
  void fail(std::string_view reason);

  // The first end counts: the deadline may fall due after the answer.
  bool ended_ = false;
};

}  // namespace quillbar
