#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillbar::platform::linux_desktop {

// What confineProcess achieved, for one line on stderr when it fell short.
struct ConfinementReport {
  int kernelAbi = 0;  // the kernel's Landlock ABI; 0 without Landlock
  int usedAbi = 0;    // the ABI the ruleset was built for
  bool noNewPrivileges = false;
  bool landlockEnforced = false;
  int readOnlyPathCount = 0;
  // The ports TCP connect is limited to, when network rules took effect.
  bool networkConfined = false;
  std::vector<std::uint16_t> connectPorts;
  bool scoped = false;  // abstract unix sockets and signals
  int confinedThreadCount = 0;
  // Each thing that could not be confined, with the reason.
  std::vector<std::string> shortfalls;

  bool complete() const { return shortfalls.empty(); }
  // "confined by Landlock ABI 7: ..." and, when something fell short,
  // "; not confined: ...". One line.
  std::string text() const;
};

}  // namespace quillbar::platform::linux_desktop
