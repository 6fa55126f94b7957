#pragma once

#include <glib.h>

#include <string>

namespace quillbar::testing {

// A name server on UDP port 53 of one loopback address, answering from the
// default main context: every A query with one address, any other query
// with no records.
class LoopbackNameServer {
 public:
  // Throws std::runtime_error when the socket cannot be made.
  LoopbackNameServer(const std::string& listenAddress, const std::string& answerAddress);
  ~LoopbackNameServer();
  LoopbackNameServer(const LoopbackNameServer&) = delete;
  LoopbackNameServer& operator=(const LoopbackNameServer&) = delete;

  int queriesAnswered() const { return answered_; }

 private:
  static gboolean onReadable(gint descriptor, GIOCondition condition, gpointer self);
  void answerWaitingQueries();

  int socket_ = -1;
  guint watch_ = 0;
  unsigned char answer_[4] = {};
  int answered_ = 0;
};

}  // namespace quillbar::testing
