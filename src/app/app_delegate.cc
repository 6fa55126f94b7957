#include "app/app_delegate.h"

#include "app/build_config.h"
#include "ticker/connectivity.h"

namespace quillbar {

std::shared_ptr<AppDelegate> AppDelegate::create(platform::Platform platform) {
  return std::shared_ptr<AppDelegate>(new AppDelegate(platform));
}

AppDelegate::AppDelegate(platform::Platform platform) : TickerDelegate(platform) {}

void AppDelegate::applicationDidFinishLaunching() {
  // Weak, so that the menu the status item owns does not keep the delegate.
  display_.createStatusItem([target = weak_from_this()] {
    if (auto delegate = target.lock()) delegate->quit();
  });
  // With the network reachable this requests before any timer exists.
  refreshPrice();
  scheduleTimers();
}

void AppDelegate::scheduleTimers() {
  // Weak: the main loop owns the timers for the whole run and must not be
  // what keeps the delegate alive.
  std::weak_ptr<AppDelegate> target = weak_from_this();
  platform_.timers.scheduleRepeating(build_config::kFetchIntervalSeconds, [target] {
    if (auto delegate = target.lock()) delegate->fetchPrice();
  });
  platform_.timers.scheduleRepeating(build_config::kRetryIntervalSeconds, [target] {
    if (auto delegate = target.lock()) delegate->refreshPrice();
  });
}

void AppDelegate::refreshPrice() {
  if (!Connectivity::isNetworkReachable(platform_.networkReachability)) return;
  if (display_.showsFetchingPrice() || fetchOverdue_) fetchPrice();
}

void AppDelegate::fetchPrice() {
  // The request holds the delegate, and with it the fetch, until its answer
  // has been handled.
  TickerFetch::Start start = tickerFetch_.fetchPrice(
      [self = shared_from_this()](const TickerRecord& record) { self->display_.showTicker(record); });
  fetchOverdue_ = start == TickerFetch::Start::Unreachable;
}

void AppDelegate::quit() { platform_.application.terminate(); }

}  // namespace quillbar
