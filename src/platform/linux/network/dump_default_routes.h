#pragma once

#include "platform/linux/network/default_routes.h"
#include "platform/linux/result.h"

namespace quillbar::platform::linux_desktop {

// The default routes as the kernel lists them now, from a route dump over a
// socket of its own; no packet goes on any network.
Result<DefaultRoutes> dumpDefaultRoutes();

}  // namespace quillbar::platform::linux_desktop
