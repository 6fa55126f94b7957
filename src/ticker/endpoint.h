#pragma once

#include <string>

namespace quillbar {

// The one URL the application requests: the ticker of its coin on the API
// host the build names.
std::string tickerEndpointUrl();

}  // namespace quillbar
