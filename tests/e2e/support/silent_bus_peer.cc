/*
 * Speaks just enough of the D-Bus protocol over a raw stream to become a bus client whose replies
 * stay unread. The constructor authenticates, reads one line of answer, switches to binary
 * messages and sends Hello; from then on send only writes. Every message goes through
 * writeMessage, which numbers and serialises it, as no GDBusConnection is there to do so. Failures
 * surface as std::runtime_error.
 */
#include "e2e/support/silent_bus_peer.h"

#include <unistd.h>

#include <stdexcept>

namespace quillbar::testing {
namespace {

using platform::linux_desktop::adoptVariant;
using platform::linux_desktop::ObjectPointer;
using platform::linux_desktop::VariantPointer;

// Takes ownership of error, which may be null when there is no GError to report.
[[noreturn]] void fail(const std::string& what, GError* error) {
  std::string message = what + (error != nullptr ? std::string(": ") + error->message : std::string());
  if (error != nullptr) g_error_free(error);
  throw std::runtime_error(message);
}

// The user's id as SASL EXTERNAL takes it: its decimal digits, in hex.
std::string hexOfUid() {
  // User id 1000 becomes "31303030": the digit '1' is 0x31, giving '3' from the high half and '1'
  // from the low.
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string hex;
  for (char digit : std::to_string(getuid())) {
    hex += kHexDigits[static_cast<unsigned char>(digit) >> 4];
    hex += kHexDigits[static_cast<unsigned char>(digit) & 0xf];
  }
  return hex;
}

std::string readLine(GInputStream* input) {
  std::string line;
  char byte = 0;
  while (!line.ends_with("\r\n")) {
    GError* error = nullptr;
    // One byte at a time, so nothing beyond the line is consumed. End of stream returns 0 with
    // error still null, which fail accepts.
    if (g_input_stream_read(input, &byte, 1, nullptr, &error) != 1) fail("the bus ended its handshake", error);
    line += byte;
  }
  return line;
}

}  // namespace

SilentBusPeer::SilentBusPeer(const std::string& busAddress) {
  GError* error = nullptr;
  stream_.reset(g_dbus_address_get_stream_sync(busAddress.c_str(), nullptr, nullptr, &error));
  if (!stream_) fail("cannot connect to the test bus", error);
  // The protocol wants a nul byte before the first command; it is built separately because a C
  // string literal would end there.
  const std::string auth = std::string(1, '\0') + "AUTH EXTERNAL " + hexOfUid() + "\r\n";
  write(auth.data(), auth.size());
  if (!readLine(g_io_stream_get_input_stream(stream_.get())).starts_with("OK ")) fail("the bus refused us", nullptr);
  // BEGIN gets no answer; the bytes after it are binary messages.
  write("BEGIN\r\n", 7);
  // The bus requires Hello as the first message.
  ObjectPointer<GDBusMessage> hello(
      g_dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello"));
  writeMessage(hello.get());
}

void SilentBusPeer::send(const std::string& destination, const char* path, const char* interface, const char* method,
                         GVariant* parameters, int count) {
  VariantPointer body = adoptVariant(parameters);
  for (int sent = 0; sent < count; ++sent) {
    ObjectPointer<GDBusMessage> call(g_dbus_message_new_method_call(destination.c_str(), path, interface, method));
    g_dbus_message_set_body(call.get(), body.get());
    writeMessage(call.get());
  }
}

void SilentBusPeer::write(const void* bytes, gsize size) {
  GError* error = nullptr;
  if (!g_output_stream_write_all(g_io_stream_get_output_stream(stream_.get()), bytes, size, nullptr, nullptr, &error)) {
    fail("cannot write to the test bus", error);
  }
}

void SilentBusPeer::writeMessage(GDBusMessage* message) {
  // Serials must be nonzero and distinct within a connection, hence the count from 1.
  g_dbus_message_set_serial(message, nextSerial_++);
  gsize size = 0;
  GError* error = nullptr;
  guchar* blob = g_dbus_message_to_blob(message, &size, G_DBUS_CAPABILITY_FLAGS_NONE, &error);
  if (blob == nullptr) fail("cannot make a message", error);
  write(blob, size);
  g_free(blob);
}

}  // namespace quillbar::testing
