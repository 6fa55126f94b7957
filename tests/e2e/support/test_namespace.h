#pragma once

#include <filesystem>
#include <string>

namespace quillbar::testing {

// The network and mount namespace a test process runs in: loopback only,
// the API host resolving to 127.0.0.1, and a test CA made now as the only
// trusted one, so that the real quillbar binary runs unchanged against the
// local fixture.
class TestNamespace {
 public:
  // Enters the namespaces; needs root (or CAP_SYS_ADMIN). Gives the reason
  // when it cannot.
  static std::string enter(const std::filesystem::path& sourceDirectory, const std::string& apiHost);
  static const std::filesystem::path& certificates();
  static const std::filesystem::path& sourceDirectory();

  // A default route through loopback: reachable, without any packet leaving.
  static void setDefaultRoute(bool present);
};

}  // namespace quillbar::testing
