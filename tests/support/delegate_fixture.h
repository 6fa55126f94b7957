#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "support/memory_platform.h"

namespace quillbar::testing {

// A delegate on the in-memory platform, under en_US and UTC unless a test
// says otherwise.
class DelegateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    delegate = AppDelegate::create(memory.platform());
  }

  void launch() { delegate->applicationDidFinishLaunching(); }
  MemoryStatusItem& item() { return *memory.statusBar.lastItem; }
  std::vector<std::string> rows() { return item().menuRows(); }
  // Launches and answers the first request with the body.
  void launchAndAnswer(const std::string& body) {
    launch();
    memory.http.answerOldest(body);
  }

  MemoryPlatform memory;
  std::shared_ptr<AppDelegate> delegate;
};

}  // namespace quillbar::testing
