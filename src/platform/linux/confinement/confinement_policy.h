#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quillbar::platform::linux_desktop {

// What the confined process may still do; everything else Landlock knows of
// is denied: writing, creating, removing, executing, TCP bind.
struct ConfinementPolicy {
  // Files and directory trees that stay readable. A path that does not exist
  // is skipped.
  std::vector<std::filesystem::path> readOnlyBeneath;
  // The only TCP ports that connect() may reach, on any address.
  std::vector<std::uint16_t> allowedConnectPorts;
};

}  // namespace quillbar::platform::linux_desktop
