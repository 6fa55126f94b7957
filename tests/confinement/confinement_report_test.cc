/*
 * Checks the report that confineProcess returns: its flags, its one line of text, and whether both
 * agree with the state of the process. Confinement lasts for the life of a process, so each test
 * confines a forked child and expects an empty string of failures from it. One test turns Landlock
 * off, the other needs a kernel with scoping and compares the complete text.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include "confinement/child_checks.h"
#include "confinement/forked_child.h"
#include "confinement/landlock_requirement.h"
#include "confinement/temporary_tree.h"

namespace quillbar::platform::linux_desktop {
namespace {

// Without Landlock (here: with it turned off) only no-new-privileges holds,
// and the report's one line says what is missing.
TEST(ConfinementReport, WithoutLandlockSaysSoAndStillSetsNoNewPrivileges) {
  const TemporaryTree tree;
  EXPECT_EQ(runInForkedChild([&] {
              const ConfinementReport report = confineProcess({}, 0);
              std::string failures = expectTrue("no new privileges", prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1);
              // Setting no-new-privileges alone counts neither as complete nor as Landlock being
              // enforced.
              failures += expectTrue("incomplete and not enforced", !report.complete() && !report.landlockEnforced);
              failures += expectTrue("the line says it: " + report.text(),
                                     report.text() ==
                                         "no new privileges only; not confined: files and network: "
                                         "Landlock not used");
              // Confirms the "files" part of the line by experiment: creating a file must still go
              // through.
              failures += expectSuccess("create a file", [&] {
                return open((tree.root() / "new").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
              });
              return failures;
            }),
            "");
}

TEST(ConfinementReport, WhenCompleteSaysWhatWasConfined) {
  if (auto reason = missingLandlock(landlock_abi::scoping, "the full confinement")) GTEST_SKIP() << *reason;
  EXPECT_EQ(runInForkedChild([&] {
              // The expected text follows from these values. Of the two paths only /etc/hosts
              // exists, hence "1 path"; the ports 443, 53, 443 become "443, 53", with the repeat
              // dropped and the order of first appearance kept.
              const ConfinementPolicy policy{.readOnlyBeneath = {"/etc/hosts", "/no/such/path"},
                                             .allowedConnectPorts = {443, 53, 443}};
              const ConfinementReport report = confineProcess(policy);
              std::string failures = expectTrue("no new privileges", prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1);
              // The ABI number is taken from the report because it varies with the kernel. "1
              // thread" holds because fork copies only the calling thread into the child.
              const std::string expected = "confined by Landlock ABI " + std::to_string(report.usedAbi) +
                                           ": read-only beneath 1 path, no writing, creating or executing, TCP "
                                           "connect only to ports 443, 53, no TCP bind, abstract unix sockets and "
                                           "signals scoped, 1 thread";
              failures += expectTrue("complete: " + report.text(), report.complete() && report.text() == expected);
              return failures;
            }),
            "");
}

}  // namespace
}  // namespace quillbar::platform::linux_desktop
