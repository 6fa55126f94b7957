/*
 * Runs a program with both its outputs piped, and collects their lines and the exit status through
 * GIO callbacks. These run on the main context, so nothing arrives unless the test runs the main
 * loop. Each finished read starts the next one until its stream ends or is cancelled. The
 * callbacks hold bare pointers into the object, which therefore has to outlive them.
 */
#include "e2e/support/child_process.h"

#include <signal.h>

#include <stdexcept>

#include "support/run_main_loop_until.h"

namespace quillbar::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment) {
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
  // An entry without "=" removes the variable, so "TZ" unsets it. Others split at the first "=":
  // "A=b=c" sets A to "b=c".
  for (const std::string& variable : extraEnvironment) {
    auto equals = variable.find('=');
    if (equals == std::string::npos) {
      g_subprocess_launcher_unsetenv(launcher, variable.c_str());
      continue;
    }
    g_subprocess_launcher_setenv(launcher, variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(),
                                 TRUE);
  }
  std::vector<const char*> arguments;
  // The pointers borrow from argv, which outlives the spawn; the launcher expects a null at the
  // end.
  for (const std::string& argument : argv) arguments.push_back(argument.c_str());
  arguments.push_back(nullptr);
  GError* error = nullptr;
  process_ = g_subprocess_launcher_spawnv(launcher, arguments.data(), &error);
  // Released before the check, so that the throwing path does not leak it.
  g_object_unref(launcher);
  if (process_ == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start " + argv.front() + ": " + message);
  }
  pid_ = std::stoi(g_subprocess_get_identifier(process_));
  output_.stream = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_));
  error_.stream = g_data_input_stream_new(g_subprocess_get_stderr_pipe(process_));
  for (Reader* reader : {&output_, &error_}) {
    // One cancellable for each stream lets closeOutput stop standard output while standard error
    // is still read.
    reader->cancellable = g_cancellable_new();
    readNextLine(*reader);
  }
  waitCancellable_ = g_cancellable_new();
  g_subprocess_wait_async(process_, waitCancellable_, onExit, this);
}

ChildProcess::~ChildProcess() {
  // A child still running is killed, and the wait lets onExit record its end before the callbacks
  // are cancelled.
  if (!exitStatus_) {
    g_subprocess_force_exit(process_);
    waitForExit(std::chrono::seconds(5));
  }
  for (Reader* reader : {&output_, &error_}) {
    g_cancellable_cancel(reader->cancellable);
  }
  g_cancellable_cancel(waitCancellable_);
  // Let the cancelled callbacks run before the readers go.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  for (Reader* reader : {&output_, &error_}) {
    g_object_unref(reader->stream);
    g_object_unref(reader->cancellable);
  }
  g_object_unref(waitCancellable_);
  g_object_unref(process_);
}

// A GIO stream takes one pending operation at a time, so this is called only at the start and
// after a line has been delivered.
void ChildProcess::readNextLine(Reader& reader) {
  reader.reading = true;
  g_data_input_stream_read_line_async(reader.stream, G_PRIORITY_DEFAULT, reader.cancellable, onLine, &reader);
}

void ChildProcess::onLine(GObject* source, GAsyncResult* result, gpointer data) {
  gsize length = 0;
  char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, nullptr);
  auto& reader = *static_cast<Reader*>(data);
  // Cleared before the null check, since closeOutput waits for this flag after a cancelled read
  // too.
  reader.reading = false;
  if (line == nullptr) return;  // end of stream, or cancelled
  // The length keeps any zero bytes inside the line; an empty line is not null and is stored as
  // well.
  reader.lines.emplace_back(line, length);
  g_free(line);
  readNextLine(reader);
}

void ChildProcess::onExit(GObject* source, GAsyncResult* result, gpointer data) {
  if (!g_subprocess_wait_finish(G_SUBPROCESS(source), result, nullptr)) return;  // cancelled
  auto& child = *static_cast<ChildProcess*>(data);
  GSubprocess* process = G_SUBPROCESS(source);
  // A signal is reported as a shell does: SIGKILL, number 9, gives 137, while a plain exit with 3
  // gives 3.
  child.exitStatus_ = g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process)
                                                          : 128 + g_subprocess_get_term_sig(process);
}

void ChildProcess::sendSignal(int signal) { g_subprocess_send_signal(process_, signal); }

void ChildProcess::closeOutput() {
  g_cancellable_cancel(output_.cancellable);
  // The cancelled read must have finished before its stream can close.
  runMainLoopUntil([this] { return !output_.reading; });
  // With the read end closed, the child's later writes to standard output fail with a broken pipe.
  // Lines already collected stay.
  g_input_stream_close(G_INPUT_STREAM(output_.stream), nullptr, nullptr);
}

// Exit and output arrive through separate callbacks, so the last lines may still be on their way
// when this returns true.
bool ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  return runMainLoopUntil([this] { return exitStatus_.has_value(); }, timeout);
}

}  // namespace quillbar::testing
