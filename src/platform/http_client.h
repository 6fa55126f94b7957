#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quillbar::platform {

// The decoded body of an answer, or none after a transport failure or a body
// that is not JSON.
using JsonOutcome = std::optional<nlohmann::json>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Starts a GET of the URL without blocking. The completion runs exactly
  // once, later, on the main loop.
  virtual void requestJson(const std::string& url, std::function<void(JsonOutcome)> completion) = 0;
};

}  // namespace quillbar::platform
