#pragma once

#include <string_view>

#include "platform/http_client.h"

namespace quillbar::platform {

// The body decoded as JSON, or none when it is not JSON (invalid UTF-8
// included). A bare scalar is JSON.
JsonOutcome decodeJson(std::string_view body);

}  // namespace quillbar::platform
