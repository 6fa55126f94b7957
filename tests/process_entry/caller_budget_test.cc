#include "platform/linux/caller_budget.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace quillbar::testing {
namespace {

using platform::linux_desktop::CallerBudget;

constexpr gint64 kStart = 1'000'000'000;
constexpr gint64 kMicrosecondsPerCall = static_cast<gint64>(G_USEC_PER_SEC / CallerBudget::kCallsPerSecond);

// Admits calls of the caller at `now` until one is refused; how many it
// admitted.
std::size_t admitUntilRefused(CallerBudget& budget, const std::string& caller, gint64 now = kStart) {
  std::size_t admitted = 0;
  while (admitted <= CallerBudget::kCallsInAll && budget.admits(caller, now)) ++admitted;
  return admitted;
}

void release(CallerBudget& budget, const std::string& caller, std::size_t calls) {
  for (std::size_t call = 0; call < calls; ++call) budget.released(caller);
}

TEST(CallerBudget, HoldsABurstThenAdmitsCallsAtItsRate) {
  CallerBudget budget;
  EXPECT_EQ(admitUntilRefused(budget, ":1.7"), CallerBudget::kCallsPerCaller);
  // Replies to callers it never held release nothing of this one's.
  budget.released(":1.99");
  EXPECT_FALSE(budget.admits(":1.7", kStart));
  // All answered, but the burst is spent: one more call each tenth of a
  // second.
  release(budget, ":1.7", CallerBudget::kCallsPerCaller);
  EXPECT_FALSE(budget.admits(":1.7", kStart));
  EXPECT_EQ(admitUntilRefused(budget, ":1.7", kStart + kMicrosecondsPerCall), 1u);
  EXPECT_EQ(admitUntilRefused(budget, ":1.7", kStart + 3 * kMicrosecondsPerCall), 2u);
  // Another caller has its own burst.
  EXPECT_EQ(admitUntilRefused(budget, ":1.8"), CallerBudget::kCallsPerCaller);
}

TEST(CallerBudget, OnceManyAreHeldEachCallerGetsAFewAndANewCallerStillGetsIn) {
  CallerBudget budget;
  std::size_t callers = 0;
  std::size_t held = 0;
  while (held < CallerBudget::kCallsInAll) held += admitUntilRefused(budget, ":1." + std::to_string(++callers));
  EXPECT_EQ(admitUntilRefused(budget, ":2.1"), CallerBudget::kCallsPerCallerOnceBusy);
  // Back under the mark once enough is released.
  release(budget, ":1.1", CallerBudget::kCallsPerCaller);
  release(budget, ":2.1", CallerBudget::kCallsPerCallerOnceBusy);
  EXPECT_EQ(admitUntilRefused(budget, ":2.1"), CallerBudget::kCallsPerCaller - CallerBudget::kCallsPerCallerOnceBusy);
}

}  // namespace
}  // namespace quillbar::testing
