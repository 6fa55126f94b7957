#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/linux/icu_text_formatting.h"
#include "platform/platform.h"

namespace quillbar::testing {

// A status item whose text and menu a test reads back row by row.
class MemoryStatusItem final : public platform::StatusItem {
 public:
  std::optional<std::string> text() const override { return text_; }
  void setText(std::string text) override { text_ = std::move(text); }
  void setMenu(std::shared_ptr<platform::Menu> menu) override { menu_ = std::move(menu); }

  const std::shared_ptr<platform::Menu>& menu() const { return menu_; }
  // The rows as a panel draws them: an entry's title, or "---" for a separator.
  std::vector<std::string> menuRows() const;
  // Chooses the first entry with this title, as a click would.
  void choose(const std::string& title) const;

 private:
  std::optional<std::string> text_;
  std::shared_ptr<platform::Menu> menu_;
};

class MemoryStatusBar final : public platform::StatusBar {
 public:
  std::shared_ptr<platform::StatusItem> addStatusItem() override;
  void showFailure(const std::string& text, const std::string& reason) override {
    failuresShown.emplace_back(text, reason);
  }

  bool panelAvailable = true;
  std::shared_ptr<MemoryStatusItem> lastItem;
  // Each showFailure's text and reason.
  std::vector<std::pair<std::string, std::string>> failuresShown;
};

// Repeating timers on a manual clock that only the test moves.
class ManualClockTimers final : public platform::Timers {
 public:
  void scheduleRepeating(double intervalSeconds, std::function<void()> action) override;

  // Moves the clock forward, firing every timer that falls due on the way in
  // time order (timers due at the same instant in the order scheduled).
  void advance(double seconds);
  std::size_t count() const { return timers_.size(); }
  double now() const { return now_; }

 private:
  struct Timer {
    double interval;
    double nextDue;
    std::function<void()> action;
  };
  std::vector<Timer> timers_;
  double now_ = 0;
};

class MemoryApplication final : public platform::Application {
 public:
  void terminate() override { ++terminateCount; }
  void fail(std::string_view reason) override { failures.emplace_back(reason); }
  int terminateCount = 0;
  std::vector<std::string> failures;
};

class ScriptedReachability final : public platform::NetworkReachability {
 public:
  bool isNetworkReachable() override {
    ++queryCount;
    return reachable;
  }
  bool reachable = true;
  int queryCount = 0;
};

// Holds every request until the test answers it, in any order.
class HeldHttpClient final : public platform::HttpClient {
 public:
  struct Request {
    std::string url;
    double requestedAt;
    std::size_t timersScheduled;  // how many timers existed when it left
    std::function<void(platform::JsonOutcome)> completion;
  };

  explicit HeldHttpClient(const ManualClockTimers& clock) : clock_(clock) {}
  void requestJson(const std::string& url, std::function<void(platform::JsonOutcome)> completion) override;

  std::size_t pendingCount() const { return pending_.size(); }
  const Request& pending(std::size_t index) const { return pending_.at(index); }
  std::size_t totalRequests() const { return total_; }
  // Answers the pending request at the index with the body decoded as JSON
  // (an empty optional for a transport failure).
  void answer(std::size_t index, const std::optional<std::string>& body);
  void answerOldest(const std::optional<std::string>& body) { answer(0, body); }

 private:
  const ManualClockTimers& clock_;
  std::deque<Request> pending_;
  std::size_t total_ = 0;
};

class CapturedOutput final : public platform::StandardOutput {
 public:
  void writeLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// Every in-memory service, with the real ICU text formatting under a fixed
// locale and time zone.
struct MemoryPlatform {
  MemoryPlatform();
  platform::Platform platform();
  void setEnvironment(std::string name, std::string value);

  MemoryStatusBar statusBar;
  ManualClockTimers timers;
  MemoryApplication application;
  ScriptedReachability reachability;
  HeldHttpClient http{timers};
  CapturedOutput output;
  std::vector<std::pair<std::string, std::string>> environment{{"LANG", "en_US.UTF-8"}};
  platform::linux_desktop::IcuTextFormatting textFormatting;
};

}  // namespace quillbar::testing
