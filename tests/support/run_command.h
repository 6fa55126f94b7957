#pragma once

#include <string>
#include <vector>

namespace quillbar::testing {

// Runs a program found on PATH (with /usr/sbin added) and waits for it; its
// output goes to the test's. The exit status, or -1 when it did not exit.
int runCommand(const std::vector<std::string>& arguments);

}  // namespace quillbar::testing
