#include "support/memory_platform.h"

#include <algorithm>
#include <stdexcept>

#include "platform/json_decoding.h"

namespace quillbar::testing {

std::vector<std::string> MemoryStatusItem::menuRows() const {
  std::vector<std::string> rows;
  if (!menu_) return rows;
  for (const platform::MenuRow& row : menu_->rows()) {
    const auto* entry = std::get_if<std::shared_ptr<platform::MenuEntry>>(&row);
    rows.push_back(entry ? (*entry)->title() : "---");
  }
  return rows;
}

void MemoryStatusItem::choose(const std::string& title) const {
  if (!menu_) throw std::logic_error("the status item has no menu");
  for (const platform::MenuRow& row : menu_->rows()) {
    const auto* entry = std::get_if<std::shared_ptr<platform::MenuEntry>>(&row);
    // Returns straight after the action, so the loop never goes on over rows that the action may
    // have changed.
    if (entry && (*entry)->title() == title) return (*entry)->choose();
  }
  throw std::logic_error("no menu entry titled \"" + title + "\"");
}

std::shared_ptr<platform::StatusItem> MemoryStatusBar::addStatusItem() {
  if (!panelAvailable) return nullptr;
  lastItem = std::make_shared<MemoryStatusItem>();
  return lastItem;
}

void ManualClockTimers::scheduleRepeating(double intervalSeconds, std::function<void()> action) {
  timers_.push_back({intervalSeconds, now_ + intervalSeconds, std::move(action)});
}

void ManualClockTimers::advance(double seconds) {
  const double end = now_ + seconds;
  for (;;) {
    // The earliest timer is looked up anew each round, and min_element takes the first of equals.
    // With intervals 2 and 3 scheduled in that order at time 0, advance(6) fires them at 2, 3, 4,
    // 6 and 6, the 2-second one first at the tie.
    auto due = std::min_element(timers_.begin(), timers_.end(),
                                [](const Timer& a, const Timer& b) { return a.nextDue < b.nextDue; });
    if (due == timers_.end() || due->nextDue > end) break;
    // The clock stands at the due time while the action runs, so a request it makes is stamped
    // with that time, not with the end.
    now_ = due->nextDue;
    due->nextDue += due->interval;
    due->action();
  }
  now_ = end;
}

void HeldHttpClient::requestJson(const std::string& url, std::function<void(platform::JsonOutcome)> completion) {
  pending_.push_back({url, clock_.now(), clock_.count(), std::move(completion)});
  ++total_;
}

void HeldHttpClient::answer(std::size_t index, const std::optional<std::string>& body) {
  // Taken out of the queue before its completion runs, since the completion may send another
  // request and so change the queue. An index out of range throws.
  Request request = std::move(pending_.at(index));
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
  request.completion(body ? platform::decodeJson(*body) : std::nullopt);
}

MemoryPlatform::MemoryPlatform()
    : textFormatting([this](const char* name) -> const char* {
        for (const auto& [key, value] : environment) {
          if (key == name) return value.c_str();
        }
        return nullptr;
      }) {}

platform::Platform MemoryPlatform::platform() {
  return {statusBar, timers, application, reachability, http, output, textFormatting};
}

void MemoryPlatform::setEnvironment(std::string name, std::string value) {
  std::erase_if(environment, [&name](const auto& variable) { return variable.first == name; });
  environment.emplace_back(std::move(name), std::move(value));
}

}  // namespace quillbar::testing
