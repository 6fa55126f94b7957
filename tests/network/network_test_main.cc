#include <gtest/gtest.h>

#include <cstdlib>

#include "support/private_network.h"

// The tests' own main: the namespaces must be entered before anything starts
// a thread, and every test process (CTest runs one per test) needs them.
int main(int argc, char** argv) {
  quillbar::testing::PrivateNetwork::enter();
  // A proxy from the environment would take requests away from the fixture,
  // and a trust store named there would stand in for the system's.
  for (const char* variable :
       {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "SSL_CERT_FILE", "SSL_CERT_DIR"}) {
    unsetenv(variable);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
