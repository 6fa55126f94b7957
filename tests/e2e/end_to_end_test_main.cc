#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "e2e/support/api_host_on_loopback.h"
#include "support/private_network.h"
#include "ticker/build_config.h"

// Each test process gets namespaces of its own, entered before any thread
// exists, so tests can run side by side, each with the fixture on port 443
// of its own loopback.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!::testing::GTEST_FLAG(list_tests)) {
    quillbar::testing::PrivateNetwork::enter();
    std::string failure = quillbar::testing::PrivateNetwork::unavailableReason();
    if (failure.empty())
      failure = quillbar::testing::putApiHostOnLoopback(std::string(quillbar::build_config::kApiHost));
    if (!failure.empty()) {
      std::fprintf(stderr, "end-to-end tests need namespaces of their own (run as root): %s\n", failure.c_str());
      return 1;
    }
    quillbar::testing::setDefaultRoute(true);
    // A proxy from the environment would take quillbar's requests elsewhere,
    // and a CA store or zone folder named there would be read in place of
    // the test's.
    for (const char* variable : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "SSL_CERT_FILE",
                                 "SSL_CERT_DIR", "TZDIR"}) {
      unsetenv(variable);
    }
  }
  return RUN_ALL_TESTS();
}
