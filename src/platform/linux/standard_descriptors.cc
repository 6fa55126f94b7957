#include "platform/linux/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quillbar::platform::linux_desktop {
namespace {

bool isOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF; }

Done openOnDevNull(int descriptor) {
  if (open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0) {
    return systemFailure("cannot open /dev/null for a closed standard descriptor");
  }
  // open() takes the lowest free number: this one, the lower ones being
  // open already.
  return {};
}

}  // namespace

Done openClosedStandardDescriptors() {
  for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (isOpen(descriptor)) continue;
    if (Done opened = openOnDevNull(descriptor); !opened) return opened;
  }
  return {};
}

}  // namespace quillbar::platform::linux_desktop
