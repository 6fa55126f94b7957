#include "app/app_delegate.h"

namespace quillbar {

bool AppDelegate::Connectivity::isNetworkReachable(platform::NetworkReachability& reachability) {
  // Asked anew every time: nothing is cached and no change is watched.
  return reachability.isNetworkReachable();
}

}  // namespace quillbar
