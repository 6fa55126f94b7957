#pragma once

#include <string>

namespace quillbar::testing {

// Inside the test's own namespaces: the API host resolves to 127.0.0.1 and
// the test CA is the only trusted one, so that the real quillbar binary runs
// unchanged against the local fixture. Gives why it cannot, or nothing.
std::string putApiHostOnLoopback(const std::string& apiHost);

// A default route through loopback: reachable, without any packet leaving.
void setDefaultRoute(bool present);

}  // namespace quillbar::testing
