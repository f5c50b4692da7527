/*
 * Parses the text of a source address into a Source_Address, or into nothing when it is malformed.
 * A network scheme at the front is cut off and picks the kind, and the rest goes to the host and
 * port splitter; other text is taken as a file path with an optional rate. The helpers fill the
 * address while it is being built and return false on failure, upon which the whole address is
 * dropped, so a half-filled one never reaches the caller.
 */
#include "receiver/source_address.hpp"

#include <charconv>
#include <cmath>

namespace morvek::detail {
namespace {

std::optional<int> Port_Of(std::string_view text) {
  int port = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, port);
  // The number must fill the whole text: "80x", "+80" and " 80" all fail, and 70000 parses but is
  // out of range.
  if (text.empty() || error != std::errc() || stop != end || port < 1 || port > 65535)
    return std::nullopt;
  return port;
}

// "HOST:PORT", "[V6]:PORT", ":PORT" (an empty host), and with `default_port` the port may
// be left off.
bool Split_Host_Port(std::string_view text, std::optional<int> default_port,
                     Source_Address& address) {
  std::string_view host = text, port;
  bool has_port = false;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    // In "[::1]:2947" the bracket closes at index 4, so the host is the 3 characters "::1" and the
    // rest is ":2947".
    host = text.substr(1, close - 1);
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
      has_port = true;
    }
    if (host.empty()) return false;
  } else {
    // The last colon parts host and port, so a bare "::1" splits into ":" and "1" and is refused
    // for the colon left in its host.
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
      host = text.substr(0, colon);
      port = text.substr(colon + 1);
      has_port = true;
      if (host.find(':') != std::string_view::npos) return false;  // IPv6 needs brackets
    }
  }
  if (host.find_first_of("/?#@ \t") != std::string_view::npos) return false;
  // A colon with nothing after it still counts as a port, so "host:" fails instead of taking the
  // default.
  if (has_port) {
    std::optional<int> number = Port_Of(port);
    if (!number) return false;
    address.port = *number;
  } else if (default_port) {
    address.port = *default_port;
  } else {
    return false;
  }
  address.host = std::string(host);
  return true;
}

// "?rate=R" or "?rate=max" at the end of a file's address.
bool Read_Rate(std::string_view query, Source_Address& address) {
  if (query.empty()) return true;
  if (query.substr(0, 5) != "rate=") return false;
  std::string_view value = query.substr(5);
  if (value == "max") {
    // Zero cannot clash with a numeric rate, which must be above 0.
    address.rate = 0;
    return true;
  }
  double rate = 0;
  const char* end = value.data() + value.size();
  // The fixed format stops at an exponent, so "1e3" is refused; "inf" and "nan" do parse, hence
  // the finite check.
  auto [stop, error] = std::from_chars(value.data(), end, rate, std::chars_format::fixed);
  if (value.empty() || error != std::errc() || stop != end || !std::isfinite(rate) || rate <= 0 ||
      rate > 1e6)
    return false;
  address.rate = rate;
  return true;
}

}  // namespace

std::optional<Source_Address> Parse_Source_Address(std::string_view text) {
  Source_Address address;
  // Cuts the prefix off only when it matches, so a failed try leaves the text whole for the next
  // one.
  auto scheme = [&](std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
  };
  if (scheme("tcp://")) {
    address.kind = Source_Kind::Tcp;
    if (!Split_Host_Port(text, std::nullopt, address) || address.host.empty()) return std::nullopt;
    return address;
  }
  if (scheme("gpsd://")) {
    address.kind = Source_Kind::Gpsd;
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    if (!Split_Host_Port(text, Gpsd_Default_Port, address) || address.host.empty())
      return std::nullopt;
    return address;
  }
  if (scheme("udp://")) {
    address.kind = Source_Kind::Udp;
    if (!Split_Host_Port(text, std::nullopt, address)) return std::nullopt;
    return address;
  }
  // Plain paths skip the scheme test; an unknown scheme or an empty text fails it.
  if (text.empty() || text.find("://") != std::string_view::npos) {
    if (!scheme("file://")) return std::nullopt;
  }
  // A file: its path, then an optional "?rate=..." (any other "?" belongs to the path).
  std::string_view path = text, query;
  // The last "?rate=" counts: "a?b.log?rate=2" gives the path "a?b.log" and the query "rate=2".
  if (const std::size_t mark = text.rfind("?rate="); mark != std::string_view::npos) {
    path = text.substr(0, mark);
    query = text.substr(mark + 1);
  }
  if (path.empty() || !Read_Rate(query, address)) return std::nullopt;
  address.kind = path == "-" ? Source_Kind::Standard_Input : Source_Kind::File;
  address.path = std::string(path);
  return address;
}

}  // namespace morvek::detail
