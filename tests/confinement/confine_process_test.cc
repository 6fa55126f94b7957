/*
 * Confines real processes and compares both what confineProcess says and what the kernel then
 * permits. Landlock and no-new-privileges cannot be undone, so each confinement happens in a
 * forked child, which returns its failures as one string; the parent expects that string to be
 * empty. The tests cover Landlock turned off, a kernel that offers everything, and older Landlock
 * ABIs, where the reason must name exactly the gaps.
 */
#include "platform/linux/confinement/confine_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include "confinement/child_checks.h"
#include "confinement/forked_child.h"
#include "confinement/landlock_requirement.h"
#include "confinement/temporary_tree.h"
#include "support/case_name.h"

namespace quillbar::platform::linux_desktop {
namespace {

using ::quillbar::testing::DescribedCaseName;
using ::quillbar::testing::PrintTo;

// Without Landlock (here: with it turned off) only no-new-privileges holds,
// and the one line says what is missing.
TEST(ConfineProcess, WithoutLandlockSaysSoAndStillSetsNoNewPrivileges) {
  const TemporaryTree tree;
  EXPECT_EQ(runInForkedChild([&] {
              // The second argument is the Landlock ABI to work with; 0 means none, whatever the
              // kernel offers.
              const Done confined = confineProcess({}, 0);
              std::string failures = expectTrue("no new privileges", prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1);
              failures += expectTrue("not done", !confined);
              // The check above only records a failure and does not stop the child, so the reason
              // must not be read unless there is one.
              if (!confined) {
                failures += expectTrue(
                    "the line says it: " + confined.failure().reason,
                    confined.failure().reason == "not confined: files and TCP connections (Landlock not used)");
              }
              // The counterpart of the denial checks in the other tests: with no Landlock rules in
              // force, creating a file still works.
              failures += expectTrue("a file can be created", createFile(tree.root() / "new") == "0");
              return failures;
            }),
            "");
}

TEST(ConfineProcess, WhereTheKernelAllowsEverythingIsDone) {
  if (auto reason = missingLandlock(landlock_abi::kScoping, "the full confinement")) GTEST_SKIP() << *reason;
  const TemporaryTree tree;
  EXPECT_EQ(runInForkedChild([&] {
              // Neither a path that does not exist nor a port given twice may keep the result from
              // being complete.
              const ConfinementPolicy policy{.readOnlyBeneath = {"/etc/hosts", "/no/such/path"},
                                             .allowedConnectPorts = {443, 53, 443}};
              const Done confined = confineProcess(policy);
              std::string failures = expectTrue("done: " + (confined ? "" : confined.failure().reason), bool(confined));
              failures += expectTrue("no new privileges", prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1);
              // Landlock refuses with EACCES, so this shows that the rules are in force and not
              // merely reported as such.
              failures +=
                  expectTrue("no file can be created", createFile(tree.root() / "new") == std::to_string(EACCES));
              return failures;
            }),
            "");
}

// The line is compared in full, so any rewording in confineProcess has to be repeated in the
// table. Gaps close as the ABI grows: ABI 1 lacks truncation, network rules and scoping, ABI 3 the
// last two, ABI 5 only scoping.
struct OlderAbiCase {
  const char* description;
  int abi;
  bool abstractUnixSocketsReachable;
  const char* line;
};

const OlderAbiCase kOlderAbiCases[] = {
    {"Abi1", 1, false,
     "not confined: truncating files (Landlock ABI 1 has no truncate right); TCP connect and bind (Landlock ABI 1 "
     "has no network rules); abstract unix sockets and signals (Landlock ABI 1 has no scoping)"},
    {"Abi3", 3, false,
     "not confined: TCP connect and bind (Landlock ABI 3 has no network rules); abstract unix sockets and signals "
     "(Landlock ABI 3 has no scoping)"},
    {"Abi5", 5, false, "not confined: abstract unix sockets and signals (Landlock ABI 5 has no scoping)"},
    // With the bus on an abstract socket, those are not to be scoped anyway.
    {"Abi5WithAbstractSocketsReachable", 5, true, "not confined: signals (Landlock ABI 5 has no scoping)"},
};

class ConfineProcessOnAnOlderAbi : public ::testing::TestWithParam<OlderAbiCase> {};

// An older kernel confines what its ABI knows, and one line names the rest.
TEST_P(ConfineProcessOnAnOlderAbi, ConfinesFilesAndSaysWhatIsMissingInOneLine) {
  const OlderAbiCase& example = GetParam();
  // The kernel must offer at least the ABI of the case. A newer kernel can run it too, because
  // confineProcess is handed the older number.
  if (auto reason = missingLandlock(example.abi, example.description)) GTEST_SKIP() << *reason;
  const TemporaryTree tree;
  EXPECT_EQ(
      runInForkedChild([&] {
        const Done confined = confineProcess({.readOnlyBeneath = {},
                                              .allowedConnectPorts = {443},
                                              .abstractUnixSocketsReachable = example.abstractUnixSocketsReachable},
                                             example.abi);
        // Returns early because the checks below read the failure, which exists only when
        // something was left unconfined.
        if (confined) return std::string("done, wanted the line: ") + example.line;
        std::string failures =
            expectTrue("the line: " + confined.failure().reason, confined.failure().reason == example.line);
        // A right that the ABI lacks is not a failed system call, so no errno value may come with
        // the line.
        failures += expectTrue("no system error", confined.failure().systemError == 0);
        // File rules have existed since ABI 1, so creating a file is denied in each of these
        // cases.
        failures += expectTrue("no file can be created", createFile(tree.root() / "new") == std::to_string(EACCES));
        return failures;
      }),
      "");
}

INSTANTIATE_TEST_SUITE_P(Versions, ConfineProcessOnAnOlderAbi, ::testing::ValuesIn(kOlderAbiCases),
                         DescribedCaseName{});

}  // namespace
}  // namespace quillbar::platform::linux_desktop
