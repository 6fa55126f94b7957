#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quillbar::platform::linux_desktop {

// One thread of a process, as /proc shows it.
struct ProcessThread {
  pid_t id;
  std::string name;
  // NoNewPrivs of the thread: confineProcess sets it in the thread it
  // confines, and a thread inherits it, and its Landlock domain, from the
  // thread that starts it. A thread that ran already when its process
  // confined itself, and that Landlock did not reach, shows 0.
  bool noNewPrivileges;
};

// The threads of the process (0: this one), in no particular order.
std::vector<ProcessThread> processThreads(pid_t process = 0);

// "'name' (id)" of each thread that lacks no-new-privileges; "" when none.
std::string threadsWithoutNoNewPrivileges(const std::vector<ProcessThread>& threads);

}  // namespace quillbar::platform::linux_desktop
