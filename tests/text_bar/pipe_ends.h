#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quillbar::testing {

// A pipe in place of a bar: the item writes into one end, the test reads the
// lines that have arrived from the other without blocking.
class PipeEnds {
 public:
  PipeEnds() {
    if (pipe2(descriptors_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    fcntl(descriptors_[0], F_SETFL, O_NONBLOCK);
  }
  ~PipeEnds() {
    closeReadEnd();
    close(descriptors_[1]);
  }
  PipeEnds(const PipeEnds&) = delete;
  PipeEnds& operator=(const PipeEnds&) = delete;

  int writeEnd() const { return descriptors_[1]; }
  void closeReadEnd() {
    if (descriptors_[0] >= 0) close(descriptors_[0]);
    descriptors_[0] = -1;
  }

  // Every whole line so far, without its line feed.
  std::vector<std::string> lines() {
    char buffer[4096];
    for (ssize_t count; (count = read(descriptors_[0], buffer, sizeof buffer)) > 0;) received_.append(buffer, count);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = received_.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(received_.substr(start, end - start));
    }
    return lines;
  }

 private:
  int descriptors_[2];
  std::string received_;
};

}  // namespace quillbar::testing
