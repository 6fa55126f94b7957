/*
 * Answers DNS queries on a loopback address from the main loop, so that a test decides where names
 * lead. The constructor binds the socket and adds a watch on it; when queries wait, onReadable has
 * answerWaitingQueries read them until none is left, build each reply with replyTo and send it to
 * its sender. Replies go out while the default main context runs, and the watch holds a plain
 * pointer to the object, so the destructor removes it before closing the socket.
 */
#include "e2e/support/loopback_name_server.h"

#include <arpa/inet.h>
#include <glib-unix.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quillbar::testing {
namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr unsigned kTypeA = 1;

// Where the first question's type starts, after its labels; none for a
// query too short to hold one.
std::optional<std::size_t> questionTypeOffset(const unsigned char* query, std::size_t size) {
  // Each label is a length byte and that many characters, up to a zero byte. For "a.bc" the offset
  // goes 12, 14, 17; the zero at 17, two bytes of type and two of class need 22 bytes in all, and
  // the type starts at 18.
  std::size_t offset = kHeaderSize;
  while (offset < size && query[offset] != 0) offset += query[offset] + 1U;
  if (offset + 5 > size) return std::nullopt;
  return offset + 1;
}

// The query's header and question, marked as an answer, with one A record
// (for an A query) that points back at the question's name.
std::vector<unsigned char> replyTo(const unsigned char* query, std::size_t size, const unsigned char (&address)[4]) {
  const auto typeOffset = questionTypeOffset(query, size);
  if (!typeOffset) return {};
  const bool isA = (query[*typeOffset] << 8 | query[*typeOffset + 1]) == kTypeA;
  // Keeps the query's id, by which the asker matches the reply, and ends after the question's
  // class. Records that followed the question are cut off, which is why the counts are written
  // anew below.
  std::vector<unsigned char> reply(query, query + *typeOffset + 4);
  reply[2] = static_cast<unsigned char>(0x80 | (query[2] & 0x01));  // an answer, recursion as asked
  reply[3] = 0x80;                                                  // recursion available, no error
  // Four big-endian counts: one question, one answer or none, and nothing in the other two
  // sections.
  const unsigned char counts[8] = {0, 1, 0, static_cast<unsigned char>(isA ? 1 : 0), 0, 0, 0, 0};
  std::memcpy(reply.data() + 4, counts, sizeof counts);
  if (isA) {
    // 0xc00c is a name pointer to offset 12, where the question's name starts. The time to live is
    // 0, so the answer is not meant to be cached, and the last two bytes give the address's length
    // of 4.
    const unsigned char record[] = {0xc0, 0x0c, 0, 1, 0, 1, 0, 0, 0, 0, 0, 4};
    reply.insert(reply.end(), std::begin(record), std::end(record));
    reply.insert(reply.end(), std::begin(address), std::end(address));
  }
  return reply;
}

[[noreturn]] void throwSystemError(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

LoopbackNameServer::LoopbackNameServer(const std::string& listenAddress, const std::string& answerAddress) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  if (inet_pton(AF_INET, listenAddress.c_str(), &address.sin_addr) != 1 ||
      inet_pton(AF_INET, answerAddress.c_str(), answer_) != 1) {
    throw std::runtime_error("not an IPv4 address: " + listenAddress + " or " + answerAddress);
  }
  // Non-blocking, so that the reading loop ends when the queue is empty instead of stalling the
  // main loop.
  socket_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket_ < 0) throwSystemError("socket for the name server");
  if (bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(socket_);
    throwSystemError("binding " + listenAddress + ":53");
  }
  watch_ = g_unix_fd_add(socket_, G_IO_IN, &LoopbackNameServer::onReadable, this);
}

LoopbackNameServer::~LoopbackNameServer() {
  g_source_remove(watch_);
  close(socket_);
}

gboolean LoopbackNameServer::onReadable(gint, GIOCondition, gpointer self) {
  static_cast<LoopbackNameServer*>(self)->answerWaitingQueries();
  return G_SOURCE_CONTINUE;
}

void LoopbackNameServer::answerWaitingQueries() {
  std::array<unsigned char, 512> query;
  sockaddr_in from{};
  socklen_t fromSize = sizeof from;
  // recvfrom overwrites fromSize with the sender's address length, so it is reset before each
  // further read.
  for (ssize_t size;
       (size = recvfrom(socket_, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize)) > 0;
       fromSize = sizeof from) {
    const std::vector<unsigned char> reply = replyTo(query.data(), static_cast<std::size_t>(size), answer_);
    // A query too short to hold a question gets no reply and is not counted.
    if (reply.empty()) continue;
    if (sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), fromSize) > 0) {
      ++answered_;
    }
  }
}

}  // namespace quillbar::testing
