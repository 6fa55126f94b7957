#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/linux/confinement/confine_process.h"

namespace quillbar::platform::linux_desktop {

// Checks for a forked child, where gtest's assertions cannot report. Each
// returns "" when it holds, else "what: what happened; ".

template <typename Call>
std::string expectFailure(std::string_view what, int expectedError, Call call) {
  const long result = call();
  const int error = errno;
  if (result >= 0) return std::string(what) + ": succeeded, wanted " + std::strerror(expectedError) + "; ";
  if (error != expectedError)
    return std::string(what) + ": " + std::strerror(error) + ", wanted " + std::strerror(expectedError) + "; ";
  return "";
}

template <typename Call>
std::string expectSuccess(std::string_view what, Call call) {
  const long result = call();
  const int error = errno;
  if (result < 0) return std::string(what) + ": " + std::strerror(error) + "; ";
  return "";
}

inline std::string expectTrue(std::string_view what, bool holds) { return holds ? "" : std::string(what) + "; "; }

// "" when Landlock took effect, else the report. What the kernel's ABI lacks
// may be left out: the test at hand checks what its ABI offers.
inline std::string confineWithLandlock(const ConfinementPolicy& policy) {
  const ConfinementReport report = confineProcess(policy);
  return report.landlockEnforced ? "" : "confinement: " + report.text() + "; ";
}

// "" when Landlock took effect with nothing left out, else the report.
inline std::string confineCompletely(const ConfinementPolicy& policy) {
  const ConfinementReport report = confineProcess(policy);
  return report.landlockEnforced && report.complete() ? "" : "confinement: " + report.text() + "; ";
}

}  // namespace quillbar::platform::linux_desktop
