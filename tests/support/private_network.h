#pragma once

#include <string>

namespace quillbar::testing {

// The network and mount namespaces that the network test binary runs in:
// only a loopback link, no route out, and mounts that nobody else sees.
class PrivateNetwork {
 public:
  // Enters fresh namespaces and brings lo up. Call first in main(), before
  // any thread exists: namespaces are per thread.
  static void enter();

  // Why the tests cannot run inside the namespaces; empty when they can.
  static const std::string& unavailableReason();

 private:
  static std::string& reason();
};

}  // namespace quillbar::testing
