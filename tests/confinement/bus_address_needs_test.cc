/*
 * Checks, from a table of D-Bus addresses, what a confined process must be allowed in order to
 * reach the bus: TCP ports to connect to, files to read, and whether abstract unix sockets must
 * stay reachable. One parameterized test passes each address to busAddressNeeds and compares all
 * three parts of the result.
 */
#include "platform/linux/confinement/bus_address_needs.h"
#include "support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillbar::platform::linux_desktop {
namespace {

using ::quillbar::testing::DescribedCaseName;
using ::quillbar::testing::PrintTo;

using ::testing::ElementsAreArray;

// The expected lists are compared whole and in order, so an empty list means that nothing of the
// kind may be asked for. In the table, port 70000 yields no port because it exceeds the 16-bit
// maximum of 65535, and "/tmp/n%2cx%20y" must come back unescaped as "/tmp/n,x y".
struct AddressCase {
  const char* description;
  const char* address;
  std::vector<std::uint16_t> tcpPorts;
  std::vector<std::filesystem::path> readableFiles;
  bool abstractUnixSocket;
};

// Address syntax as D-Bus defines it: entries split by ';',
// "transport:key=value,...", values %-escaped.
const AddressCase kAddressCases[] = {
    {"Empty", "", {}, {}, false},
    {"UnixPath", "unix:path=/run/user/1000/bus", {}, {}, false},
    {"UnixAbstract", "unix:abstract=/tmp/dbus-ZxQ1,guid=0123456789abcdef0123456789abcdef", {}, {}, true},
    {"Tcp", "tcp:host=127.0.0.1,port=4000,family=ipv4", {4000}, {}, false},
    {"TcpWithoutPort", "tcp:host=127.0.0.1", {}, {}, false},
    {"TcpWithABadPort", "tcp:host=127.0.0.1,port=70000", {}, {}, false},
    {"NonceTcp", "nonce-tcp:port=4001,noncefile=/tmp/n%2cx%20y", {4001}, {"/tmp/n,x y"}, false},
    // Only nonce-tcp reads its nonce file.
    {"TcpIgnoresANonceFile", "tcp:port=4002,noncefile=/tmp/n", {4002}, {}, false},
    {"SeveralEntries", "unix:path=/a;unix:abstract=/b;tcp:port=4003;", {4003}, {}, true},
    {"BrokenEscapeNeedsNothing", "nonce-tcp:port=4004,noncefile=/tmp/n%2", {}, {}, false},
    {"NoColonNeedsNothing", "unix-abstract=/b", {}, {}, false},
    {"KeyWithoutValueNeedsNothing", "unix:abstract", {}, {}, false},
    {"UnknownTransportNeedsNothing", "launchd:env=DBUS_LAUNCHD_SESSION_BUS_SOCKET", {}, {}, false},
};

class BusAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(BusAddress, NeedsWhatGdbusUsesToConnect) {
  const AddressCase& example = GetParam();
  // Needs add up over the entries: in "unix:path=/a;unix:abstract=/b;tcp:port=4003;" the first
  // adds nothing, the second sets the flag, the third adds 4003, and the trailing ';' is harmless.
  // A broken escape voids its whole entry, so port 4004 is not reported either.
  const BusAddressNeeds needs = busAddressNeeds(example.address);
  EXPECT_THAT(needs.tcpPorts, ElementsAreArray(example.tcpPorts));
  EXPECT_THAT(needs.readableFiles, ElementsAreArray(example.readableFiles));
  EXPECT_EQ(needs.abstractUnixSocket, example.abstractUnixSocket);
}

INSTANTIATE_TEST_SUITE_P(Addresses, BusAddress, ::testing::ValuesIn(kAddressCases), DescribedCaseName{});

}  // namespace
}  // namespace quillbar::platform::linux_desktop
