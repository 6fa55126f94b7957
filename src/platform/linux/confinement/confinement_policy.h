#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quillbar::platform::linux_desktop {

// What the confined process may still do; everything else Landlock knows of
// is denied: writing, creating, removing, executing, TCP bind, signals to
// processes outside the confinement.
struct ConfinementPolicy {
  // Files and directory trees that stay readable, listing included. A path
  // that does not exist is skipped.
  std::vector<std::filesystem::path> readOnlyBeneath;
  // The system's files read by name at each use, which other programs
  // replace by rename, move into place or re-point while the process runs.
  // What stays readable is the files, not the listings, beneath the
  // directories that hold each and each link on the way to it
  // (directoriesAlongLinks): a rule on the file itself would hold the inode
  // it found at start.
  std::vector<std::filesystem::path> replaceableFiles = {};
  // Files a user names (a CA bundle, a zone file): each stays readable as
  // the one file its links resolve to at start, and nothing beside it, so
  // that naming a file in a home folder opens no more of that folder. One
  // that is missing is skipped, one that is a directory is refused.
  std::vector<std::filesystem::path> namedFiles = {};
  // The only TCP ports that connect() may reach, on any address.
  std::vector<std::uint16_t> allowedConnectPorts;
  // Whether new connections to abstract unix sockets made outside the
  // confinement stay possible. A session bus may listen on one, and Landlock
  // can scope them only all at once.
  bool abstractUnixSocketsReachable = false;
};

}  // namespace quillbar::platform::linux_desktop
