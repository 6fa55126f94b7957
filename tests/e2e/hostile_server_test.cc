// The real binary against a service that answers to exhaust it: headers or
// bodies without end, a compression bomb, a length that lies, an array of a
// million objects. Each ends as a failure or a shown answer, with the
// process's memory bounded, the item answering throughout, and SIGTERM
// still ending it at once.

#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/support/end_to_end_fixture.h"
#include "support/address_sanitizer.h"
#include "support/case_name.h"

namespace quillbar::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;

// The most memory the process may ever have held, in KiB. It holds about
// 23 MiB here after the first price; a body is capped at 1 MiB, which
// decodes to some 33 MiB of JSON values at most (a third of a million empty
// objects) and goes back to the system once the fetch is done.
// AddressSanitizer's shadow memory, red zones and quarantine take about as
// much again, and more: the sanitized run gets three times the room.
constexpr long kSanitizerRoom = kUnderAddressSanitizer ? 3 : 1;
constexpr long kPeakResidentKiBBound = 96 * 1024 * kSanitizerRoom;

// A field of /proc/PID/status in KiB ("VmHWM" is the peak resident size).
std::optional<long> statusKiB(int pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return std::nullopt;
}

struct HostileServerCase {
  const char* description;
  const char* scenario;
  std::optional<std::string> label;  // none: the failure lines, and the label stays
};

class HostileServer : public EndToEndFixture, public ::testing::WithParamInterface<HostileServerCase> {};

TEST_P(HostileServer, EndsInAFailureOrAnAnswerWithBoundedMemoryAndAPromptExit) {
  ASSERT_TRUE(bus->startWatcher());
  startWith(GetParam().scenario);
  if (GetParam().label) {
    EXPECT_TRUE(labelBecomes(*GetParam().label, 20s)) << panel->label().value_or("(no label)");
    EXPECT_THAT(quillbar->outputTexts(), IsEmpty());
  } else {
    // Within the 30-s limit of a whole request, and well before the next.
    ASSERT_TRUE(pollWithMainLoop([&] { return quillbar->outputTexts().size() >= 2; }, 40s, 200ms));
    EXPECT_EQ(firstLines(quillbar->outputTexts(), 2), kFailureLines);
    EXPECT_EQ(panel->label(), "Fetching price...");
  }
  runMainLoopFor(500ms);  // the heap is trimmed once the fetch is done
  const std::optional<long> peak = statusKiB(quillbar->pid(), "VmHWM");
  ASSERT_TRUE(peak.has_value());
  EXPECT_LT(*peak, kPeakResidentKiBBound);
  std::printf("%s: peak resident %ld KiB, now %ld KiB\n", GetParam().scenario, *peak,
              statusKiB(quillbar->pid(), "VmRSS").value_or(-1));

  quillbar->sendSignal(SIGTERM);
  ASSERT_TRUE(quillbar->waitForExit(2s)) << "the process did not end";
  EXPECT_EQ(quillbar->exitStatus(), 0);
  EXPECT_THAT(complaints(*quillbar), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HostileServer,
    ::testing::Values(HostileServerCase{"headers without end", "endless-headers", std::nullopt},
                      HostileServerCase{"a body without end", "endless-body", std::nullopt},
                      HostileServerCase{"256 MiB gzip-encoded into a quarter of one", "gzip-bomb", std::nullopt},
                      HostileServerCase{"a Content-Length of 10 GiB", "huge-content-length", std::nullopt},
                      HostileServerCase{"a body of a third of a million objects", "many-objects",
                                        std::string("-: ???")},
                      HostileServerCase{"an object nested 170,000 deep", "deep-objects", std::string("-: ???")},
                      HostileServerCase{"JSON labelled as HTML", "good-as-html", std::string("Quillar: $3.42")}),
    DescribedCaseName{});

}  // namespace
}  // namespace quillbar::testing
