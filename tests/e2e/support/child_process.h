#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>

namespace quillbar::testing {

// A program the test starts, with its standard output and error read line
// by line on the main loop. Killed when the object goes. Each of
// extraEnvironment is NAME=VALUE, or NAME alone for a variable left unset.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  int pid() const { return pid_; }
  const std::vector<std::string>& outputTexts() const { return output_.lines; }
  const std::vector<std::string>& errorTexts() const { return error_.lines; }

  void sendSignal(int signal);
  // Closes the test's end of the child's standard output, as a bar that
  // reads it does when it goes; the lines read so far stay.
  void closeOutput();
  // The exit status once the process has ended (128 + signal when killed).
  std::optional<int> exitStatus() const { return exitStatus_; }
  bool waitForExit(std::chrono::milliseconds timeout);

 private:
  struct Reader {
    GDataInputStream* stream = nullptr;
    std::vector<std::string> lines;
    GCancellable* cancellable = nullptr;
    bool reading = false;
  };
  static void readNextLine(Reader& reader);
  static void onLine(GObject* source, GAsyncResult* result, gpointer data);
  static void onExit(GObject* source, GAsyncResult* result, gpointer data);

  GSubprocess* process_ = nullptr;
  int pid_ = 0;
  Reader output_;
  Reader error_;
  GCancellable* waitCancellable_ = nullptr;
  std::optional<int> exitStatus_;
};

}  // namespace quillbar::testing
