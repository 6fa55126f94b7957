#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "ticker/ticker_record.h"

namespace quillbar {

// Home of all the application's state; its methods are the application's
// operations. Lives for the whole run.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
 public:
  // Gives the reachability query a name; it has no state.
  class Connectivity {
   public:
    static bool isNetworkReachable(platform::NetworkReachability& reachability);
  };

  // Timers, menu actions and pending requests refer back to the delegate,
  // so it is always owned by a shared pointer.
  static std::shared_ptr<AppDelegate> create(platform::Platform platform);

  void applicationDidFinishLaunching();
  void applicationWillTerminate();

  // The retry check: fetches while nothing has been shown yet.
  void refreshPrice();
  void fetchPrice();
  void quit();

  // The response handler of every fetch.
  void applyTicker(platform::JsonOutcome outcome);

  std::string formatCurrency(double value) const;
  std::string formatUpdateTime(double secondsSince1970) const;

  std::weak_ptr<platform::Window> window;
  std::shared_ptr<platform::StatusItem> item;
  std::shared_ptr<platform::MenuEntry> btc;
  std::shared_ptr<platform::MenuEntry> percentChange1h;
  std::shared_ptr<platform::MenuEntry> percentChange24h;
  std::shared_ptr<platform::MenuEntry> percentChange7d;
  std::shared_ptr<platform::MenuEntry> marketCap;
  std::shared_ptr<platform::MenuEntry> rank;
  std::shared_ptr<platform::MenuEntry> updated;

 private:
  explicit AppDelegate(platform::Platform platform) : platform_(platform) {}

  std::shared_ptr<platform::Menu> makeFirstMenu();
  void scheduleTimers();

  platform::Platform platform_;
};

}  // namespace quillbar
