#pragma once

#include "platform/network_reachability.h"

namespace quillbar {

// Gives the reachability query a name; it has no state.
class Connectivity {
 public:
  // Asked anew every time: nothing is cached and no change is watched.
  static bool isNetworkReachable(platform::NetworkReachability& reachability);
};

}  // namespace quillbar
