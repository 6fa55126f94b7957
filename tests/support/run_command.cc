/*
 * Runs a program to its end and reduces the outcome to one number: its exit status, or -1 when it
 * could not be started or waited for, or was ended by a signal.
 */
#include "support/run_command.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace quillbar::testing {
namespace {

// ip lives in /usr/sbin, which a plain user's PATH may lack.
void ensureSbinOnPath() {
  const char* path = std::getenv("PATH");
  std::string value = path == nullptr ? "/usr/bin:/bin" : path;
  // Changes this process's own PATH, so later calls find the entry and add nothing. Appending
  // keeps the existing folders first in the search.
  if (value.find("/usr/sbin") == std::string::npos) setenv("PATH", (value + ":/usr/sbin:/sbin").c_str(), 1);
}

}  // namespace

int runCommand(const std::vector<std::string>& arguments) {
  ensureSbinOnPath();
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait; giving up then would leave the child unreaped.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quillbar::testing
