#include "platform/linux/confinement/landlock_abi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/linux/confinement/landlock_ruleset.h"
#include "support/case_name.h"

namespace quillbar::platform::linux_desktop {
namespace {

using ::quillbar::testing::DescribedCaseName;
using ::quillbar::testing::PrintTo;

struct AbiCase {
  const char* description;
  int abi;
  std::uint64_t filesystem;
  std::uint64_t network;
  std::uint64_t scoped;
  std::size_t attributesSize;
};

// From the kernel's Landlock documentation: 13 file rights in ABI 1, REFER
// (bit 13) in 2, TRUNCATE (14) in 3, TCP bind and connect in 4, IOCTL_DEV
// (15) in 5, the two scopes in 6.
const AbiCase kAbiCases[] = {
    {"ABI 0", 0, 0, 0, 0, 8},           {"ABI 1", 1, 0x1fff, 0, 0, 8},      {"ABI 2", 2, 0x3fff, 0, 0, 8},
    {"ABI 3", 3, 0x7fff, 0, 0, 8},      {"ABI 4", 4, 0x7fff, 0x3, 0, 16},   {"ABI 5", 5, 0xffff, 0x3, 0, 16},
    {"ABI 6", 6, 0xffff, 0x3, 0x3, 24}, {"ABI 7", 7, 0xffff, 0x3, 0x3, 24},
};

class LandlockAbi : public ::testing::TestWithParam<AbiCase> {};

TEST_P(LandlockAbi, HandlesWhatTheAbiKnows) {
  const AbiCase& expected = GetParam();
  EXPECT_EQ(handledFilesystemAccess(expected.abi), expected.filesystem);
  EXPECT_EQ(handledNetworkAccess(expected.abi), expected.network);
  EXPECT_EQ(scopes(expected.abi), expected.scoped);
  EXPECT_EQ(rulesetAttributesSize(expected.abi), expected.attributesSize);
  EXPECT_EQ(restrictSelfFlags(expected.abi), 0U) << "thread sync came with ABI 8";
}

INSTANTIATE_TEST_SUITE_P(Versions, LandlockAbi, ::testing::ValuesIn(kAbiCases), DescribedCaseName{});

// The ruleset of each ABI up to the kernel's is one the kernel accepts.
TEST(LandlockRulesetCreation, WorksForEveryAbiUpToTheKernels) {
  const Result<int> kernelAbi = LandlockRuleset::kernelAbi();
  if (!kernelAbi) GTEST_SKIP() << kernelAbi.failure().reason;
  for (int abi = landlock_abi::kFirst; abi <= std::min(kernelAbi.value(), landlock_abi::kLatestKnown); ++abi) {
    const Result<LandlockRuleset> created = LandlockRuleset::create(abi, scopes(abi));
    EXPECT_TRUE(created) << "ABI " << abi << ": " << (created ? "" : created.failure().reason);
  }
}

TEST(LandlockAbi, SynchronisesThreadsFromAbi8) { EXPECT_EQ(restrictSelfFlags(8), LANDLOCK_RESTRICT_SELF_TSYNC); }

}  // namespace
}  // namespace quillbar::platform::linux_desktop
