#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <variant>

namespace quillbar::platform::linux_desktop {

// Why a step of the Linux platform failed, in words fit for the one line on
// standard error that the step's owner may write with reportProblem().
struct Failure {
  std::string reason;
  // The errno value, when the failure came from a system call; 0 otherwise.
  int systemError = 0;
};

// The one way the Linux platform reports a failure: a step that can fail
// returns a Result, holding either its value or a Failure. Steps never write
// standard error themselves; the object that owns them decides, once.
template <typename T = std::monostate>
class [[nodiscard]] Result {
 public:
  // clang-format 14 and 19 place a requires clause differently.
  // clang-format off
  Result() requires std::is_same_v<T, std::monostate> = default;
  // clang-format on
  Result(T value) : content_(std::move(value)) {}            // NOLINT: implicit on purpose
  Result(Failure failure) : content_(std::move(failure)) {}  // NOLINT

  explicit operator bool() const { return std::holds_alternative<T>(content_); }
  const T& value() const { return std::get<T>(content_); }
  T& value() { return std::get<T>(content_); }
  const Failure& failure() const { return std::get<Failure>(content_); }

 private:
  std::variant<T, Failure> content_;
};

// A step that gives nothing but success or a Failure.
using Done = Result<>;

// The failure of a system call that has just set errno: the step, a colon
// and errno's text, with errno.
inline Failure systemFailure(std::string step) {
  const int error = errno;
  return Failure{std::move(step) + ": " + std::strerror(error), error};
}

}  // namespace quillbar::platform::linux_desktop
