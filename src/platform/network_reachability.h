#pragma once

namespace quillbar::platform {

class NetworkReachability {
 public:
  virtual ~NetworkReachability() = default;

  // Whether the network can be reached now; answers at once, sends nothing.
  virtual bool isNetworkReachable() = 0;
};

}  // namespace quillbar::platform
