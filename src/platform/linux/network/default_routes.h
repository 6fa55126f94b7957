#pragma once

#include <linux/netlink.h>

#include <map>
#include <string>

namespace quillbar::platform::linux_desktop {

// The default routes, IPv4 and IPv6, of the kernel's main routing table, as
// a route dump lists them and as the kernel's notifications change them.
// A route is usable when it is unicast and its link has a carrier
// (unreachable, blackhole, prohibit and throw routes carry nothing), as the
// kernel marks it on the route.
class DefaultRoutes {
 public:
  // What a notification did to the set.
  enum class Change {
    None,     // it is about something else
    Applied,  // the set follows it
    // The kernel changed routes without saying which: it drops IPv4 routes
    // and marks routes "linkdown" without a route notification when a link
    // or an address changes, a replacing route does not say what it
    // replaced, an IPv6 multipath change lists the whole set, and the
    // removal of a route the set does not hold says the set is off. Only
    // a fresh dump tells.
    Unknown,
  };

  // One RTM_NEWROUTE of a dump; other messages are skipped.
  void addFromDump(const nlmsghdr& message);
  // One message that the kernel sent to a subscribed socket.
  Change apply(const nlmsghdr& message);

  bool anyUsable() const;

 private:
  // Whether each route, by what identifies it to the kernel, is usable.
  std::map<std::string, bool> usableByIdentity_;
};

}  // namespace quillbar::platform::linux_desktop
