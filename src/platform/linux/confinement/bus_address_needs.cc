/*
 * Reads a D-Bus address, a semicolon-separated list of entries, into the needs that a connection
 * through it has. Each entry is split at its colon into a transport and key=value pairs, whose
 * values are unescaped before use. Needs add up over the entries in one shared result; an entry
 * that cannot be read adds nothing and does not stop the ones after it.
 */
#include "platform/linux/confinement/bus_address_needs.h"

#include <charconv>
#include <map>
#include <optional>
#include <string>

#include "platform/linux/confinement/tcp_port_number.h"

namespace quillbar::platform::linux_desktop {
namespace {

// A value with its %XX escapes undone; nothing when an escape is broken.
std::optional<std::string> unescaped(std::string_view value) {
  std::string text;
  for (std::size_t index = 0; index < value.size(); ++index) {
    if (value[index] != '%') {
      text += value[index];
      continue;
    }
    unsigned byte = 0;
    const char* digits = value.data() + index + 1;
    // Both digits must lie inside the value and be hexadecimal: in "%41" index + 2 is 2, below the
    // size 3, and the result is "A"; "%4" is too short, and "%4g" stops from_chars after one
    // digit.
    if (index + 2 >= value.size() || std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2) {
      return std::nullopt;
    }
    text += static_cast<char>(byte);
    index += 2;
  }
  return text;
}

// The key=value pairs of one entry's part after the colon.
std::optional<std::map<std::string, std::string>> keysAndValues(std::string_view pairs) {
  std::map<std::string, std::string> values;
  while (!pairs.empty()) {
    const std::string_view pair = pairs.substr(0, pairs.find(','));
    // The last pair has no comma after it, so pair.size() + 1 would run one past the end, which
    // remove_prefix does not allow.
    pairs.remove_prefix(std::min(pairs.size(), pair.size() + 1));
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    // Unescaped only after the split, so a comma written as %2C stays part of its value.
    auto value = unescaped(pair.substr(equals + 1));
    if (!value) return std::nullopt;
    values[std::string(pair.substr(0, equals))] = std::move(*value);
  }
  return values;
}

void addEntryNeeds(std::string_view entry, BusAddressNeeds& needs) {
  const auto colon = entry.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view transport = entry.substr(0, colon);
  const auto values = keysAndValues(entry.substr(colon + 1));
  if (!values) return;
  const auto valueOf = [&](const char* key) -> const std::string* {
    const auto found = values->find(key);
    return found == values->end() ? nullptr : &found->second;
  };
  if (transport == "unix") {
    if (valueOf("abstract") != nullptr) needs.abstractUnixSocket = true;
  } else if (transport == "tcp" || transport == "nonce-tcp") {
    const std::string* port = valueOf("port");
    if (const auto number = port == nullptr ? std::nullopt : tcpPortNumber(*port)) needs.tcpPorts.push_back(*number);
    const std::string* nonceFile = valueOf("noncefile");
    if (transport == "nonce-tcp" && nonceFile != nullptr) needs.readableFiles.emplace_back(*nonceFile);
  }
}

}  // namespace

BusAddressNeeds busAddressNeeds(std::string_view address) {
  BusAddressNeeds needs;
  while (!address.empty()) {
    const std::string_view entry = address.substr(0, address.find(';'));
    address.remove_prefix(std::min(address.size(), entry.size() + 1));
    addEntryNeeds(entry, needs);
  }
  return needs;
}

}  // namespace quillbar::platform::linux_desktop
