/*
 * Renders a ConfinementReport as the single line that text() returns, without changing the report.
 * The helpers build lists of phrases, and joined() strings them together, with commas for what was
 * achieved and semicolons for the shortfalls.
 */
#include "platform/linux/confinement/confinement_report.h"

namespace quillbar::platform::linux_desktop {
namespace {

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// Ports keep their order: 443 and 53 give "443, 53". An empty list reads "none", since then no
// port may be connected to.
std::string portList(const std::vector<std::uint16_t>& ports) {
  std::vector<std::string> numbers;
  for (const auto port : ports) numbers.push_back(std::to_string(port));
  return numbers.empty() ? "none" : joined(numbers, ", ");
}

// "1 path", "2 paths".
std::string counted(int count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::vector<std::string> achievements(const ConfinementReport& report) {
  std::vector<std::string> parts;
  parts.push_back("read-only beneath " + counted(report.readOnlyPathCount, "path"));
  parts.push_back("no writing, creating or executing");
  // Network and scope phrases appear only when their flags are set, so the line does not claim
  // them otherwise.
  if (report.networkConfined)
    parts.push_back("TCP connect only to ports " + portList(report.connectPorts) + ", no TCP bind");
  if (report.scoped) parts.push_back("abstract unix sockets and signals scoped");
  parts.push_back(counted(report.confinedThreadCount, "thread"));
  return parts;
}

}  // namespace

std::string ConfinementReport::text() const {
  // Without Landlock the achievements are left out whole, whatever the other fields hold.
  std::string line = landlockEnforced ? "confined by Landlock ABI " + std::to_string(usedAbi) + ": " +
                                            joined(achievements(*this), ", ")
                                      : std::string(noNewPrivileges ? "no new privileges only" : "nothing confined");
  if (!shortfalls.empty()) line += "; not confined: " + joined(shortfalls, "; ");
  return line;
}

}  // namespace quillbar::platform::linux_desktop
