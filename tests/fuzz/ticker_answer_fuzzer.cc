// Feeds arbitrary bytes as the ticker service's response body through JSON
// decoding, the fetch's response handler and the whole display update,
// on the in-memory platform, and checks what the status item then shows:
//   1. launch, and answer the first request with the input;
//   2. answer a second request with a good record, so that
//   3. a third answer with the input again either rebuilds the shown menu
//      around the reused entries or leaves the display untouched.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_delegate.h"
#include "fuzz/display_expectations.h"
#include "support/memory_platform.h"

namespace quillbar::fuzzing {
namespace {

const std::string kGoodBody = R"([{"name":"Quillar","price_usd":"3.42","rank":"7"}])";
const std::vector<std::string> kFailureLines{"data pull failed", "nil"};

// What an answer must do, worked out from the body alone.
enum class Effect { Fails, IsDropped, IsShown };

struct Expectation {
  Effect effect;
  nlohmann::json record;  // the first object, when shown
};

Expectation expectationFor(const std::string& body) {
  nlohmann::json value = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return {Effect::Fails, {}};
  if (!value.is_array() || value.empty()) return {Effect::IsDropped, {}};
  for (const nlohmann::json& element : value) {
    if (!element.is_object()) return {Effect::IsDropped, {}};
  }
  return {Effect::IsShown, std::move(value.front())};
}

// Asks for a price and answers the one request it makes with the body.
void fetchAndAnswer(testing::MemoryPlatform& memory, AppDelegate& delegate, const std::string& body) {
  if (memory.http.pendingCount() != 0) fail("a request was left pending");
  delegate.fetchPrice();
  if (memory.http.pendingCount() != 1) fail("fetching made no single request");
  memory.http.answerOldest(body);
}

void expectOutputGrew(const testing::MemoryPlatform& memory, std::size_t before, Effect effect) {
  std::vector<std::string> added(memory.output.lines.begin() + static_cast<std::ptrdiff_t>(before),
                                 memory.output.lines.end());
  if (added != (effect == Effect::Fails ? kFailureLines : std::vector<std::string>{})) {
    fail("the answer printed " + std::to_string(added.size()) + " unexpected lines");
  }
}

void run(const std::string& body) {
  const Expectation expected = expectationFor(body);
  testing::MemoryPlatform memory;
  auto delegate = AppDelegate::create(memory.platform());
  delegate->applicationDidFinishLaunching();
  if (!memory.statusBar.lastItem || memory.http.pendingCount() != 1) fail("launching made no item and request");
  const testing::MemoryStatusItem& item = *memory.statusBar.lastItem;

  memory.http.answerOldest(body);
  expectOutputGrew(memory, 0, expected.effect);
  if (expected.effect == Effect::IsShown) {
    expectShowing(item, delegate->display().detailEntries(), expected.record);
  } else {
    expectWaiting(item, delegate->display().detailEntries());
  }
  const std::vector<std::string> firstRows = item.menuRows();
  const std::optional<std::string> firstText = item.text();

  fetchAndAnswer(memory, *delegate, kGoodBody);
  expectShowing(item, delegate->display().detailEntries(), expectationFor(kGoodBody).record);
  if (item.text() != "Quillar: $3.42") fail("the good record shows " + item.text().value_or(""));
  // Weak: holding the menu would keep the entries from joining the next one.
  const std::weak_ptr<platform::Menu> goodMenu = item.menu();
  const std::vector<std::string> goodRows = item.menuRows();

  const std::size_t linesBefore = memory.output.lines.size();
  fetchAndAnswer(memory, *delegate, body);
  expectOutputGrew(memory, linesBefore, expected.effect);
  if (expected.effect == Effect::IsShown) {
    expectShowing(item, delegate->display().detailEntries(), expected.record);
    // The same record over reused entries shows what it showed first.
    if (item.text() != firstText || item.menuRows() != firstRows) fail("the second showing differs from the first");
    if (!goodMenu.expired()) fail("the menu shown before was kept");
  } else if (goodMenu.lock() != item.menu() || item.menuRows() != goodRows || item.text() != "Quillar: $3.42") {
    fail("an answer that is not shown changed the display");
  }
}

}  // namespace
}  // namespace quillbar::fuzzing

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Dates are checked in UTC; money and dates are written for en_US, the
  // in-memory platform's LANG.
  setenv("TZ", "UTC", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillbar::fuzzing::run(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
