#include "confinement/process_threads.h"

#include <filesystem>
#include <fstream>

namespace quillbar::platform::linux_desktop {
namespace {

bool noNewPrivilegesOf(const std::filesystem::path& task) {
  std::ifstream status(task / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("NoNewPrivs:")) return line.find('1') != std::string::npos;
  }
  return false;
}

}  // namespace

std::vector<ProcessThread> processThreads(pid_t process) {
  const std::filesystem::path tasks =
      process == 0 ? std::string("/proc/self/task") : "/proc/" + std::to_string(process) + "/task";
  std::vector<ProcessThread> threads;
  std::error_code gone;
  for (const auto& task : std::filesystem::directory_iterator(tasks, gone)) {
    ProcessThread thread{static_cast<pid_t>(std::stol(task.path().filename())), "", noNewPrivilegesOf(task.path())};
    std::getline(std::ifstream(task.path() / "comm"), thread.name);
    threads.push_back(std::move(thread));
  }
  return threads;
}

std::string threadsWithoutNoNewPrivileges(const std::vector<ProcessThread>& threads) {
  std::string list;
  for (const ProcessThread& thread : threads) {
    if (!thread.noNewPrivileges)
      list += (list.empty() ? "'" : ", '") + thread.name + "' (" + std::to_string(thread.id) + ")";
  }
  return list;
}

}  // namespace quillbar::platform::linux_desktop
