/*
 * Checks how BarOutput writes lines to a descriptor and tells its owner that the output has ended.
 * Most tests give it the write end of a pipe, and HeardEnds counts what the two callbacks report.
 * A reader that goes away is heard through the main loop or through a failed write, whichever
 * comes first, and any other write error arrives as a Failure.
 */
#include "platform/linux/text_bar/bar_output.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/run_main_loop_until.h"
#include "text_bar/pipe_ends.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using platform::linux_desktop::BarOutput;
using platform::linux_desktop::Failure;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// How the output ended, as its owner heard.
struct HeardEnds {
  int closedByReader = 0;
  std::optional<Failure> failure;
  int failures = 0;

  // Both callbacks point back at this object, so it must outlive the BarOutput that holds them.
  // The fixture's member does, since the outputs are locals of the test bodies.
  BarOutput::Ends ends() {
    return {[this] { ++closedByReader; },
            [this](const Failure& reason) {
              failure = reason;
              ++failures;
            }};
  }
};

class BarOutputTest : public ::testing::Test {
 protected:
  // As the process does: a write into a closed pipe then fails with EPIPE.
  void SetUp() override { previousHandler_ = signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { signal(SIGPIPE, previousHandler_); }

  HeardEnds heard;

 private:
  sighandler_t previousHandler_ = SIG_DFL;
};

TEST_F(BarOutputTest, WritesEachLineWithItsLineFeed) {
  PipeEnds bar;
  BarOutput output(bar.writeEnd(), heard.ends());
  output.writeLine("Fetching price...");
  output.writeLine("Quillar: $3.42");
  EXPECT_THAT(bar.lines(), ElementsAre("Fetching price...", "Quillar: $3.42"));
  EXPECT_EQ(heard.closedByReader + heard.failures, 0);
}

TEST_F(BarOutputTest, TheReaderGoingIsHeardAtOnceWithoutAWrite) {
  PipeEnds bar;
  BarOutput output(bar.writeEnd(), heard.ends());
  bar.closeReadEnd();
  EXPECT_TRUE(runMainLoopUntil([&] { return heard.closedByReader > 0; }, 5s));
  EXPECT_EQ(heard.failures, 0);
}

TEST_F(BarOutputTest, AWriteAfterTheReaderWentFailsWithEpipeAndIsHeardAsTheReaderGoing) {
  PipeEnds bar;
  BarOutput output(bar.writeEnd(), heard.ends());
  bar.closeReadEnd();
  output.writeLine("Quillar: $3.42");  // before the main loop sees the hang-up
  EXPECT_EQ(heard.closedByReader, 1);
  // Gives the main loop time to notice the hang-up as well, so that both ways of hearing it have
  // had their chance before the count is checked again.
  runMainLoopFor(100ms);
  output.writeLine("Quillar: $3.43");
  EXPECT_EQ(heard.closedByReader, 1) << "an end is heard once";
  EXPECT_EQ(heard.failures, 0);
}

TEST_F(BarOutputTest, AnyOtherWriteFailureIsAFailureWithItsReason) {
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  {
    // The block destroys the output before its descriptor is closed below.
    BarOutput output(full, heard.ends());
    output.writeLine("Quillar: $3.42");
    output.writeLine("Quillar: $3.43");
  }
  close(full);
  EXPECT_EQ(heard.failures, 1);
  ASSERT_TRUE(heard.failure.has_value());
  EXPECT_EQ(heard.failure->systemError, ENOSPC);
  EXPECT_THAT(heard.failure->reason, HasSubstr("No space left on device"));
  EXPECT_EQ(heard.closedByReader, 0);
}

}  // namespace
}  // namespace quillbar::testing
