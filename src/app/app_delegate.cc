#include "app/app_delegate.h"

#include <string>

#include "app/build_config.h"
#include "app/fixed_texts.h"
#include "app/menu_rows.h"

namespace quillbar {

std::shared_ptr<AppDelegate> AppDelegate::create(platform::Platform platform) {
  return std::shared_ptr<AppDelegate>(new AppDelegate(platform));
}

void AppDelegate::applicationDidFinishLaunching() {
  item = platform_.statusBar.addStatusItem();
  if (item) item->setText(std::string(fixed_texts::kFetchingPrice));

  for (auto* entry : {&btc, &percentChange1h, &percentChange24h, &percentChange7d, &marketCap, &rank, &updated}) {
    *entry = std::make_shared<platform::MenuEntry>("", nullptr);
  }

  auto firstMenu = makeFirstMenu();
  if (item) item->setMenu(std::move(firstMenu));

  // With the network reachable this requests before any timer exists.
  refreshPrice();
  scheduleTimers();
}

std::shared_ptr<platform::Menu> AppDelegate::makeFirstMenu() {
  auto menu = std::make_shared<platform::Menu>();
  addClosingRows(*menu, shared_from_this());
  return menu;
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
  // The status text is the only record of whether an answer has been shown.
  std::optional<std::string> text = item ? item->text() : std::nullopt;
  if (text && *text == fixed_texts::kFetchingPrice) fetchPrice();
}

void AppDelegate::quit() { platform_.application.terminate(); }

void AppDelegate::applicationWillTerminate() {}

}  // namespace quillbar
