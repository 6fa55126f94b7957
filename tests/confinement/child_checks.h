#pragma once

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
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

// "0" when a new file could be created at the path, else the errno value.
inline std::string createFile(const std::filesystem::path& path) {
  return std::to_string(open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600) >= 0 ? 0 : errno);
}

// "" when Landlock took effect, else what confineProcess said. What the
// kernel's ABI lacks may be left out: the test at hand checks what its ABI
// offers. Landlock did not take effect when "files and TCP connections" are
// among what is not confined.
inline std::string confineWithLandlock(const ConfinementPolicy& policy) {
  const Done confined = confineProcess(policy);
  if (confined || confined.failure().reason.find("files and TCP connections") == std::string::npos) return "";
  return "confinement: " + confined.failure().reason + "; ";
}

// "" when everything was confined, else what confineProcess said.
inline std::string confineCompletely(const ConfinementPolicy& policy) {
  const Done confined = confineProcess(policy);
  return confined ? "" : "confinement: " + confined.failure().reason + "; ";
}

}  // namespace quillbar::platform::linux_desktop
