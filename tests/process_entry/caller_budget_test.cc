#include "platform/linux/caller_budget.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace quillbar::testing {
namespace {

using platform::linux_desktop::CallerBudget;

// Admits calls of the caller until one is refused; how many it admitted.
std::size_t admitUntilRefused(CallerBudget& budget, const std::string& caller) {
  std::size_t admitted = 0;
  while (budget.admits(caller) && admitted <= CallerBudget::kCallsInAll + CallerBudget::kCallsPerCaller) ++admitted;
  return admitted;
}

TEST(CallerBudget, HoldsUpToItsCountForOneCallerAndOneMoreForEachRelease) {
  CallerBudget budget;
  EXPECT_EQ(admitUntilRefused(budget, ":1.7"), CallerBudget::kCallsPerCaller);
  budget.released(":1.7");
  EXPECT_TRUE(budget.admits(":1.7"));
  EXPECT_FALSE(budget.admits(":1.7"));
  // Replies to callers it never held release nothing of this one's.
  budget.released(":1.99");
  EXPECT_FALSE(budget.admits(":1.7"));
}

TEST(CallerBudget, OnceManyAreHeldEachCallerGetsAFewAndANewCallerStillGetsIn) {
  CallerBudget budget;
  std::size_t callers = 0;
  std::size_t held = 0;
  while (held < CallerBudget::kCallsInAll) held += admitUntilRefused(budget, ":1." + std::to_string(++callers));
  // Busy: a caller that holds a few is refused, one that holds none gets
  // its few.
  EXPECT_FALSE(budget.admits(":1.1"));
  EXPECT_EQ(admitUntilRefused(budget, ":2.1"), CallerBudget::kCallsPerCallerOnceBusy);
  // Back under the mark once enough is released.
  for (std::size_t call = 0; call < CallerBudget::kCallsPerCaller; ++call) budget.released(":1.1");
  for (std::size_t call = 0; call < CallerBudget::kCallsPerCallerOnceBusy; ++call) budget.released(":2.1");
  EXPECT_EQ(admitUntilRefused(budget, ":2.1"), CallerBudget::kCallsPerCaller);
}

}  // namespace
}  // namespace quillbar::testing
