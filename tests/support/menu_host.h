#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/test_bus_client.h"

namespace quillbar::testing {

// A panel host of one dbusmenu, on a test client's connection: it opens the
// menu, reads its rows and clicks them by id, as hosts do.
class MenuHost {
 public:
  struct Row {
    std::int32_t id;
    std::string label;  // as sent, underscores doubled; "---" for a separator
    bool operator==(const Row&) const = default;
  };

  // menuOwner: the bus name that serves the menu at /MenuBar.
  MenuHost(TestBusClient& client, std::string menuOwner);

  // AboutToShow on the root, as a host opening the menu: every announcement
  // due has arrived once this returns. True when one was due.
  bool aboutToShow();
  // GetLayout of the rows: the revision, and each row.
  std::pair<std::uint32_t, std::vector<Row>> layout();
  // The id of the first row with this label; -1 (after a failure) for none.
  std::int32_t idOf(const std::string& label);
  TestBusClient::Reply click(std::int32_t id);
  TestBusClient::Reply call(const char* method, GVariant* parameters);

 private:
  TestBusClient& client_;
  std::string menuOwner_;
};

}  // namespace quillbar::testing
