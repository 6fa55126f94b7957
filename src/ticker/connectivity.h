#pragma once

#include "platform/network_reachability.h"

namespace quillbar {

// Gives the reachability query a name; it has no state.
class Connectivity {
 public:
  // Asks the platform each time; this class keeps no answer.
  static bool isNetworkReachable(platform::NetworkReachability& reachability);
};

}  // namespace quillbar
