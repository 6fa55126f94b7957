/*
 * Runs a test body in a forked child and brings its text back through a pipe. The child puts a
 * mark before the text, and the parent reads to the end, collects the exit status and lets judge
 * tell a finished run from a crash, a timeout or an early exit.
 */
#include "confinement/forked_child.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace quillbar::platform::linux_desktop {
namespace {

// Written first by a child that ran its checks to the end.
constexpr std::string_view kFinishedMark = "finished:";
// When the time is up SIGALRM ends the child, and judge reports the signal.
constexpr unsigned kChildTimeoutSeconds = 30;

[[noreturn]] void runChild(const std::function<std::string()>& body, int output) {
  alarm(kChildTimeoutSeconds);
  std::string failure;
  try {
    failure = body();
  } catch (const std::exception& error) {
    failure = std::string("exception: ") + error.what();
  }
  const std::string message = std::string(kFinishedMark) + failure;
  const bool written = write(output, message.data(), message.size()) == static_cast<ssize_t>(message.size());
  // _exit: the parent's gtest state and stdio buffers are not the child's to flush.
  _exit(written && failure.empty() ? 0 : 1);
}

std::string readAll(int input) {
  std::string text;
  char buffer[4096];
  for (ssize_t count; (count = read(input, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(count));
  return text;
}

std::string judge(const std::string& message, int status) {
  if (WIFSIGNALED(status)) return "child ended by signal " + std::to_string(WTERMSIG(status)) + " " + message;
  if (!message.starts_with(kFinishedMark))
    return "child did not finish its checks, exit " + std::to_string(WEXITSTATUS(status));
  return message.substr(kFinishedMark.size());
}

}  // namespace

std::string runInForkedChild(const std::function<std::string()>& body) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return "pipe failed";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    close(pipeEnds[0]);
    runChild(body, pipeEnds[1]);
  }
  // While the parent held this end open, readAll would never see the end of the pipe.
  close(pipeEnds[1]);
  // Read before waitpid: a message larger than the pipe's buffer would block the child while the
  // parent waited for it.
  const std::string message = readAll(pipeEnds[0]);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return judge(message, status);
}

}  // namespace quillbar::platform::linux_desktop
