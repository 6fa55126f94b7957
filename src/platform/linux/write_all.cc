#include "platform/linux/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillbar::platform::linux_desktop {

Done writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return Failure{std::strerror(errno), errno};
    // No progress, and no errno to say why: trying again would spin.
    if (written == 0) return Failure{"the descriptor took no bytes"};
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace quillbar::platform::linux_desktop
