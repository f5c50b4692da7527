/*
 * Runs a cpp-httplib server on a thread of its own. The constructor sets the limits and a hook
 * that keeps the socket in listening_; Bind then opens the address and, on loopback, installs the
 * Host check. Start needs a successful Bind before it, and Stop, which the destructor also calls,
 * ends the serving and joins the thread.
 */
#include "http_listener.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "command_line.hpp"

namespace morvek::tool {

bool Listen_Address::Loopback() const {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// The port is passed in because the port member may be 0, which stands for a port not yet chosen.
std::string Listen_Address::Text(int bound_port) const {
  std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return name + ":" + std::to_string(bound_port);
}

Listen_Address Parse_Listen_Address(std::string_view text, std::string_view option) {
  auto bad = [&](const char* why) {
    return Usage_Error("bad " + std::string(option) + " value \"" + std::string(text) +
                       "\": " + why);
  };
  // Splits at the last colon, since an IPv6 host has colons itself: [::1]:8080 gives the host
  // [::1] and the port text 8080.
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) throw bad("not HOST:PORT");
  std::string_view host = text.substr(0, colon);
  if (host.front() == '[') {
    // Three characters are the least that leave something between the brackets, so [] is refused.
    if (host.size() < 3 || host.back() != ']') throw bad("not [IPV6]:PORT");
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    throw bad("an IPv6 address goes in brackets: [::1]:PORT");
  }
  std::optional<std::int64_t> port = Parse_Whole_Number(text.substr(colon + 1), 0, 65535);
  if (!port) throw bad("the port is not a whole number from 0 to 65535");
  return Listen_Address{std::string(host), static_cast<int>(*port)};
}

Http_Listener::Http_Listener(std::size_t threads) {
  // The server deletes the pool it gets from this function, so the bare new does not leak.
  server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server_.set_keep_alive_max_count(100);
  server_.set_read_timeout(10, 0);
  server_.set_write_timeout(10, 0);
  server_.set_payload_max_length(64 * 1024);  // the page's routes take no bodies
  // cpp-httplib's own options (an address that may be bound again at once), and the
  // socket kept, so that Bind can give it a longer queue of connections.
  server_.set_socket_options([this](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening_ = sock;
  });
}

Http_Listener::~Http_Listener() { Stop(); }

int Http_Listener::Bind(const Listen_Address& address) {
  int port = address.port;
  // With port 0 the call returns the port the system chose, or a negative number on failure. That
  // overwrites port, so the error message uses address.port.
  bool bound = port == 0 ? (port = server_.bind_to_any_port(address.host)) > 0
                         : server_.bind_to_port(address.host, port);
  if (!bound)
    throw Failure("cannot listen on " + address.Text(address.port) + ": " + std::strerror(errno));
  // cpp-httplib listens with a queue of 5 connections: many units connecting at once would
  // see theirs refused and try again a second later. Listening again changes the length.
  if (listening_ >= 0) ::listen(listening_, SOMAXCONN);
  if (address.Loopback()) {
    std::string suffix = ":" + std::to_string(port);
    allowed_hosts_[0] = address.Text(port);
    allowed_hosts_[1] = "localhost" + suffix;
    allowed_hosts_[2] = (address.host == "::1" ? "[::1]" : "127.0.0.1") + suffix;
    // Runs ahead of the routes: Unhandled lets the request go on to them, while Handled sends the
    // 421 at once.
    server_.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
          std::string host = request.get_header_value("Host");
          for (const std::string& allowed : allowed_hosts_)
            if (host == allowed) return httplib::Server::HandlerResponse::Unhandled;
          response.status = 421;  // Misdirected Request
          response.set_content(
              "this server answers only requests addressed to " + allowed_hosts_[0] + "\n",
              "text/plain");
          return httplib::Server::HandlerResponse::Handled;
        });
  }
  return port;
}

void Http_Listener::Start() {
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

void Http_Listener::Stop() {
  // Stopping comes first because the thread returns only when the server stops. The joinable test
  // allows a second Stop, or one without Start.
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace morvek::tool
