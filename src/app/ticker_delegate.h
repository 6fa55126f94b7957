#pragma once

#include "display/ticker_display.h"
#include "platform/platform.h"
#include "ticker/ticker_fetch.h"

namespace quillbar {

// What each of the delegates is made of: the platform it runs on, the fetch
// and the display the fetch's records go to.
class TickerDelegate {
 public:
  // Nothing to let go of that the delegate's end would not.
  void applicationWillTerminate() {}

  const TickerDisplay& display() const { return display_; }

 protected:
  explicit TickerDelegate(platform::Platform platform);
  ~TickerDelegate() = default;

  platform::Platform platform_;
  TickerFetch tickerFetch_;
  TickerDisplay display_;
};

}  // namespace quillbar
