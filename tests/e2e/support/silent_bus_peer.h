#pragma once

#include <gio/gio.h>

#include <string>

#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::testing {

// A caller on the bus that never reads: it speaks the bus's handshake on a
// bare socket, then only writes method calls, so that every reply to it
// waits in the bus daemon.
class SilentBusPeer {
 public:
  explicit SilentBusPeer(const std::string& busAddress);
  SilentBusPeer(const SilentBusPeer&) = delete;
  SilentBusPeer& operator=(const SilentBusPeer&) = delete;

  // Writes `count` calls with these parameters, each its own message;
  // returns once the bus has read them all. parameters is sunk if floating.
  void send(const std::string& destination, const char* path, const char* interface, const char* method,
            GVariant* parameters, int count);

 private:
  void write(const void* bytes, gsize size);
  void writeMessage(GDBusMessage* message);

  platform::linux_desktop::ObjectPointer<GIOStream> stream_;
  guint32 nextSerial_ = 1;
};

}  // namespace quillbar::testing
