#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "platform/linux/panel/glib_pointers.h"

namespace quillbar::testing {

// A hostile neighbour on the bus: a few connections of its own that send
// method calls to one peer as fast as the bus takes them, and never wait
// for a reply (GDBus drops the replies unread).
class BusFlood {
 public:
  BusFlood(const std::string& busAddress, int connections);
  BusFlood(const BusFlood&) = delete;
  BusFlood& operator=(const BusFlood&) = delete;

  // Queues `count` calls with these parameters on every connection, each
  // its own message; parameters is sunk if floating.
  void send(const std::string& destination, const char* path, const char* interface, const char* method,
            GVariant* parameters, int count);
  // Returns once every call queued so far is written to the bus, which may
  // still hold them.
  void flush();
  // Returns once the destination has read every call sent so far: a Ping
  // from each connection comes back. GDBus reads a connection's messages in
  // order and answers Ping on its own thread, after it has queued each call
  // before it for the object's main loop. A Ping that finds the connection
  // over its budget gets no answer, so each is asked again until one comes
  // back; false when none did within a minute.
  bool waitUntilRead(const std::string& destination);

 private:
  std::vector<platform::linux_desktop::ObjectPointer<GDBusConnection>> connections_;
};

// The resident and the peak resident memory of a process, in KiB, from
// /proc/PID/status (VmRSS, VmHWM); zero when it cannot be read.
struct ProcessMemory {
  long residentKib = 0;
  long peakResidentKib = 0;
};
ProcessMemory processMemory(int pid);

}  // namespace quillbar::testing
