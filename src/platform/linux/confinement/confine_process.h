#pragma once

#include "platform/linux/confinement/confinement_policy.h"
#include "platform/linux/confinement/confinement_report.h"
#include "platform/linux/confinement/landlock_abi.h"

namespace quillbar::platform::linux_desktop {

// Confines the whole process, for good, to the policy: sets no-new-privileges,
// then enforces a Landlock ruleset that handles every right the ABI knows and
// grants only reading beneath the policy's paths and TCP connect to its
// ports, and scopes abstract unix sockets and signals to the process.
// Descriptors already open, such as the D-Bus connection, keep working.
// Call it once start-up is done; the process runs on whatever the report
// says. highestAbi caps the Landlock ABI used (to try older kernels' paths).
ConfinementReport confineProcess(const ConfinementPolicy& policy, int highestAbi = landlock_abi::latestKnown);

}  // namespace quillbar::platform::linux_desktop
