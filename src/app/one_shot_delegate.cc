#include "app/one_shot_delegate.h"

#include <string>

namespace quillbar {
namespace {

// In the price's place, on a bar that shows a failure.
constexpr char kNoPrice[] = "no price";

std::string missReason(TickerFetch::Miss miss) {
  switch (miss) {
    case TickerFetch::Miss::NoJson:
      return "no price: the fetch failed";
    case TickerFetch::Miss::WrongShape:
      return "no price: the answer holds no ticker";
  }
  return "no price";
}

}  // namespace

std::shared_ptr<OneShotDelegate> OneShotDelegate::create(platform::Platform platform) {
  return std::shared_ptr<OneShotDelegate>(new OneShotDelegate(platform));
}

OneShotDelegate::OneShotDelegate(platform::Platform platform) : TickerDelegate(platform) {}

void OneShotDelegate::applicationDidFinishLaunching() {
  const TickerFetch::Start start =
      tickerFetch_.fetchPrice([self = shared_from_this()](const TickerRecord& record) { self->show(record); },
                              [self = shared_from_this()](TickerFetch::Miss miss) { self->fail(missReason(miss)); });
  if (start == TickerFetch::Start::Unreachable) {
    fail("no price: the network is unreachable");
    return;
  }
  // Weak: the main loop owns the timer and must not keep the delegate.
  platform_.timers.scheduleRepeating(kTimeoutSeconds, [target = weak_from_this()] {
    if (auto delegate = target.lock()) {
      delegate->fail("no price: no answer within " + std::to_string(static_cast<int>(kTimeoutSeconds)) + " s");
    }
  });
}

void OneShotDelegate::show(const TickerRecord& record) {
  if (ended_) return;
  ended_ = true;
  // The item is made only now, so that the waiting text is never what the
  // bar is left with: one update takes the new item to the price.
  display_.createStatusItem([target = weak_from_this()] {
    if (auto delegate = target.lock()) delegate->platform_.application.terminate();
  });
  display_.showTicker(record);
  platform_.application.terminate();
}

void OneShotDelegate::fail(std::string_view reason) {
  if (ended_) return;
  ended_ = true;
  platform_.statusBar.showFailure(kNoPrice, std::string(reason));
  platform_.application.fail(reason);
}

}  // namespace quillbar
