#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "display/ticker_display.h"
#include "support/memory_platform.h"

namespace quillbar::testing {

// A display on the in-memory panel, with the real ICU texts under en_US and
// UTC unless a test says otherwise. Answers are given as the service's body.
class DisplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    display.createStatusItem([this] { ++quitChosen; });
  }

  // Shows the first object of the body, as a good answer does.
  void show(const std::string& body) { display.showTicker(nlohmann::json::parse(body).front()); }
  MemoryStatusItem& item() { return *memory.statusBar.lastItem; }
  std::vector<std::string> rows() { return item().menuRows(); }

  MemoryPlatform memory;
  TickerDisplay display{memory.statusBar, memory.textFormatting};
  int quitChosen = 0;
};

inline const std::vector<std::string> kFirstMenuRows{"Developer: Brannoch", "---", "Quit"};

}  // namespace quillbar::testing
