#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "app/build_config.h"
#include "e2e/support/test_namespace.h"

// Each test process gets namespaces of its own, so tests can run side by
// side, each with the fixture on port 443 of its own loopback.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!::testing::GTEST_FLAG(list_tests)) {
    std::string failure = quillbar::testing::TestNamespace::enter(
        QUILLBAR_SOURCE_DIR, std::string(quillbar::build_config::kApiHost));
    if (!failure.empty()) {
      std::fprintf(stderr, "end-to-end tests need their own namespaces: %s\n", failure.c_str());
      return 1;
    }
  }
  return RUN_ALL_TESTS();
}
