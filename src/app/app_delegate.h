#pragma once

#include <memory>

#include "app/ticker_delegate.h"

namespace quillbar {

// The application: at launch it puts the price's item into the panel,
// fetches, and starts the two timers that drive every later fetch; it hands each record the
// fetch yields to the display, and answers Quit. Lives for the whole run.
class AppDelegate : public TickerDelegate, public std::enable_shared_from_this<AppDelegate> {
 public:
  // Timers, the Quit entry and pending requests refer back to the delegate,
  // so it is always owned by a shared pointer.
  static std::shared_ptr<AppDelegate> create(platform::Platform platform);

  void applicationDidFinishLaunching();

  // The retry check, at the build's retry interval: with the network
  // reachable, fetches while nothing has been shown yet, and when the last
  // fetch found the network unreachable.
  void refreshPrice();
  // The regular fetch, at the build's fetch interval, and the retry check's.
  void fetchPrice();
  void quit();

 private:
  explicit AppDelegate(platform::Platform platform);

  void scheduleTimers();

  // A fetch found the network unreachable; on resume the network often
  // returns seconds after the machine, and the price should not wait
  // another whole interval.
  bool fetchOverdue_ = false;
};

}  // namespace quillbar
