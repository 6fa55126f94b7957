#pragma once

#include <optional>
#include <string>

#include "platform/linux/confinement/landlock_ruleset.h"

namespace quillbar::platform::linux_desktop {

// Why a test cannot run on this kernel, or nothing when it offers the ABI.
inline std::optional<std::string> missingLandlock(int neededAbi, const char* feature) {
  const Result<int> kernelAbi = LandlockRuleset::kernelAbi();
  if (kernelAbi && kernelAbi.value() >= neededAbi) return std::nullopt;
  return std::string(feature) + " needs Landlock ABI " + std::to_string(neededAbi) + ", the kernel has " +
         (kernelAbi ? std::to_string(kernelAbi.value()) : kernelAbi.failure().reason);
}

}  // namespace quillbar::platform::linux_desktop
