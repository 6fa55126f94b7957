#pragma once

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace quillbar::testing {

// A name gtest can print for a table case, made from its description: "the
// price missing" becomes "ThePriceMissing". Every character but an ASCII
// letter or digit is dropped, so whatever gtest would refuse in a name; a
// description with none left gives "Unnamed".
inline std::string caseName(std::string_view description) {
  std::string name;
  bool startOfWord = true;
  for (char character : description) {
    auto byte = static_cast<unsigned char>(character);
    if (!std::isalnum(byte)) {
      startOfWord = true;
      continue;
    }
    name.push_back(startOfWord ? static_cast<char>(std::toupper(byte)) : character);
    startOfWord = false;
  }
  return name.empty() ? "Unnamed" : name;
}

// For INSTANTIATE_TEST_SUITE_P over cases that carry a `description`.
struct DescribedCaseName {
  template <typename ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return caseName(info.param.description);
  }
};

// How gtest prints a case that carries a `description`, in place of a hex
// dump of its bytes: found by argument-dependent lookup for the cases that
// test files declare in this unnamed namespace, which is the same one in
// every file that includes this header.
namespace {

// clang-format 14 and 19 place a requires clause differently.
// clang-format off
template <typename Case>
  requires requires(const Case& described) { std::string_view(described.description); }
void PrintTo(const Case& described, std::ostream* stream) {
  *stream << std::string_view(described.description);
}
// clang-format on

}  // namespace
}  // namespace quillbar::testing
