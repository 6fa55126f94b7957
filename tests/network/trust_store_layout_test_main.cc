#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e/support/api_host_on_loopback.h"
#include "support/private_network.h"

// Each test process gets namespaces of its own, entered before any thread
// exists; each test lays out its own CA store and hosts file in them.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!::testing::GTEST_FLAG(list_tests)) {
    quillbar::testing::PrivateNetwork::enter();
    const std::string& failure = quillbar::testing::PrivateNetwork::unavailableReason();
    if (!failure.empty()) {
      std::fprintf(stderr, "the trust store tests need namespaces of their own (run as root): %s\n", failure.c_str());
      return 1;
    }
    quillbar::testing::setDefaultRoute(true);
    // A proxy would take quillbar's requests elsewhere; each case names the
    // trust store variables it sets.
    for (const char* variable :
         {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "SSL_CERT_FILE", "SSL_CERT_DIR"}) {
      unsetenv(variable);
    }
  }
  return RUN_ALL_TESTS();
}
