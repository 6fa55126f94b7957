/*
 * Forwards the query unchanged, so the answer is the given service's own.
 */
#include "ticker/connectivity.h"

namespace quillbar {

bool Connectivity::isNetworkReachable(platform::NetworkReachability& reachability) {
  return reachability.isNetworkReachable();
}

}  // namespace quillbar
