#pragma once

#include "platform/linux/confinement/confinement_policy.h"
#include "platform/linux/confinement/landlock_abi.h"
#include "platform/linux/result.h"

namespace quillbar::platform::linux_desktop {

// Confines the whole process, for good, to the policy: sets no-new-privileges,
// then enforces a Landlock ruleset that handles every right the ABI knows and
// grants only reading beneath the policy's paths (the files alone beneath
// the directories that hold its replaceable files; each named file alone)
// and TCP connect to its ports, and scopes signals (and, unless the policy
// keeps them reachable, abstract unix sockets) to the process.
//
// Call it first thing, while the process has one thread: threads started
// afterwards inherit the confinement; before Landlock ABI 8, threads that
// already run do not. Descriptors already open keep working.
//
// Done when everything could be confined. Otherwise a Failure whose reason,
// one line, says what is not confined and why; the process is confined as
// far as the kernel allowed, and runs on. highestAbi caps the Landlock ABI
// used (to try older kernels' paths).
Done confineProcess(const ConfinementPolicy& policy, int highestAbi = landlock_abi::kLatestKnown);

}  // namespace quillbar::platform::linux_desktop
