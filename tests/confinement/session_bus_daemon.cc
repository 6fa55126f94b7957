/*
 * Starts dbus-daemon in a child process and learns its address through a pipe: the constructor
 * forks, the child execs the daemon and names the pipe's write end as the place to print the
 * address, and the parent waits for that one line. The printed address can differ from the
 * requested one, as with port=0, where the kernel picks the port. The destructor stops the daemon
 * and reaps it.
 */
#include "confinement/session_bus_daemon.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quillbar::platform::linux_desktop {
namespace {

std::string readLine(int input) {
  std::string line;
  char letter = 0;
  while (read(input, &letter, 1) == 1 && letter != '\n') line += letter;
  return line;
}

// The session configuration takes EXTERNAL only, which needs a unix socket;
// over TCP a session bus authenticates with cookies in HOME instead.
std::string configurationOption(const std::string& listenAddress, const std::filesystem::path& home) {
  if (!listenAddress.starts_with("tcp:")) return "--session";
  const std::filesystem::path configuration = home / "tcp-bus.conf";
  std::ofstream(configuration) << "<busconfig><type>session</type><listen>" << listenAddress
                               << "</listen><auth>DBUS_COOKIE_SHA1</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>\n";
  return "--config-file=" + configuration.string();
}

}  // namespace

SessionBusDaemon::SessionBusDaemon(const std::string& listenAddress, const std::filesystem::path& home) {
  const std::string configuration = configurationOption(listenAddress, home);
  int addressPipe[2];
  if (pipe(addressPipe) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    close(addressPipe[0]);
    const std::string printAddress = "--print-address=" + std::to_string(addressPipe[1]);
    const std::string address = "--address=" + listenAddress;
    setenv("HOME", home.c_str(), 1);
    execlp("dbus-daemon", "dbus-daemon", configuration.c_str(), "--nofork", address.c_str(), printAddress.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // The child must hold the only write end: if the exec fails, its exit then ends the read with an
  // empty line instead of leaving it blocked.
  close(addressPipe[1]);
  address_ = readLine(addressPipe[0]);
  close(addressPipe[0]);
  if (pid_ < 0 || address_.empty()) throw std::runtime_error("dbus-daemon did not start");
}

SessionBusDaemon::~SessionBusDaemon() {
  // A pid of 0 or -1 would make kill signal a whole process group or nearly every process.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace quillbar::platform::linux_desktop
