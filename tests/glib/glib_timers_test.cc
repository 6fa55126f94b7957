#include "platform/linux/glib_timers.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_main_loop_until.h"

namespace quillbar::platform::linux_desktop {
namespace {

using namespace std::chrono_literals;

// The clock of every timerfd this process holds, as the kernel reports it.
std::vector<int> timerClocks() {
  std::vector<int> clocks;
  for (const auto& link : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code unreadable;
    // The error_code overload returns an empty path instead of throwing when a link can't be read,
    // so such a descriptor is passed over.
    if (std::filesystem::read_symlink(link, unreadable).string() != "anon_inode:[timerfd]") continue;
    std::ifstream info("/proc/self/fdinfo/" + link.path().filename().string());
    for (std::string field; info >> field;) {
      if (field != "clockid:") continue;
      int clock = -1;
      info >> clock;
      clocks.push_back(clock);
    }
  }
  return clocks;
}

TEST(GlibTimers, EachTimerRepeatsOnTheMainLoopAtItsOwnInterval) {
  GlibTimers timers;
  int fast = 0;
  int slow = 0;
  timers.scheduleRepeating(0.02, [&fast] { ++fast; });
  timers.scheduleRepeating(0.2, [&slow] { ++slow; });
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return fast >= 5; }, 2s));
  // Five fast ticks take about 0.1 s, half the slow interval; one slow tick is allowed for a
  // delayed loop.
  EXPECT_LE(slow, 1);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return slow >= 2; }, 2s));
  // Two slow ticks span about 0.4 s, nominally 20 fast ones, so 15 leaves room for ticks lost to
  // load.
  EXPECT_GE(fast, 15);
}

TEST(GlibTimers, CountTimeAsleepAndCloseTheirClocksWhenGone) {
  auto countingAsleep = [] { return std::ranges::count(timerClocks(), CLOCK_BOOTTIME); };
  const auto before = countingAsleep();
  const std::size_t allBefore = timerClocks().size();
  {
    GlibTimers timers;
    timers.scheduleRepeating(300, [] {});
    timers.scheduleRepeating(2, [] {});
    EXPECT_EQ(countingAsleep(), before + 2);
    EXPECT_EQ(timerClocks().size(), allBefore + 2);
  }
  EXPECT_EQ(timerClocks().size(), allBefore);
}

TEST(GlibTimers, RunTheActionOnceForIntervalsTheLoopMissed) {
  GlibTimers timers;
  int fired = 0;
  timers.scheduleRepeating(0.01, [&fired] { ++fired; });
  // Ten intervals pass with the loop held, as over a suspend: the timer's
  // clock counts them all.
  g_usleep(100'000);
  ASSERT_TRUE(g_main_context_iteration(nullptr, FALSE));
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
