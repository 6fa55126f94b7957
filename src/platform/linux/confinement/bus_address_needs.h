#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace quillbar::platform::linux_desktop {

// What connecting to a D-Bus address needs from the confinement. GDBus
// tries each of the address's entries in turn, so all of theirs together.
struct BusAddressNeeds {
  // tcp: and nonce-tcp: entries' port=. A session bus over TCP
  // authenticates with the cookies in ~/.dbus-keyrings.
  std::vector<std::uint16_t> tcpPorts;
  // nonce-tcp: entries' noncefile=, which GDBus reads while connecting.
  std::vector<std::filesystem::path> readableFiles;
  // A unix:abstract= entry: a socket that abstract-socket scoping would
  // put out of reach.
  bool abstractUnixSocket = false;
};

// The needs of an address such as "unix:path=/run/user/1000/bus" or
// "unix:abstract=/tmp/dbus-x,guid=...;tcp:host=localhost,port=4000". A
// unix:path= socket needs nothing: Landlock does not govern connecting to it.
// Entries that cannot be parsed need nothing; GDBus refuses them too.
BusAddressNeeds busAddressNeeds(std::string_view address);

}  // namespace quillbar::platform::linux_desktop
