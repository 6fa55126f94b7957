#pragma once

#include <string>
#include <vector>

namespace quillbar::platform::linux_desktop {

struct SiblingThreadOutcome {
  int confined = 0;
  // "thread 'gmain' blocks signals" and the like.
  std::vector<std::string> leftUnconfined;
  // A signal waits in a thread that blocks it: the ruleset must stay open.
  bool signalsPending = false;
};

// Confines every other thread of the process with the ruleset. Before
// Landlock ABI 8 restricting self reaches the calling thread only, and the
// bus and HTTP threads already run when quillbar confines itself. Each
// thread takes a real-time signal whose handler sets no-new-privileges and
// restricts that thread. A thread that blocks all signals (GLib's worker
// thread does) is left unconfined until it unblocks them, which it may never.
SiblingThreadOutcome confineSiblingThreads(int rulesetDescriptor);

}  // namespace quillbar::platform::linux_desktop
