#pragma once
// One HTTP listener of `morvek serve`: an address, its routes (cpp-httplib) and a thread
// that serves them. The page's listener is one; a command can run others beside it on
// their own addresses (a listener for positions sent by field units), each with its own
// routes and limits, sharing whatever the command gives their handlers.

#include <httplib.h>

#include <string>
#include <string_view>
#include <thread>

namespace morvek::tool {

struct Listen_Address {
  std::string host;  // "127.0.0.1", "::1", "0.0.0.0", a name
  int port = 0;      // 0: any free port
  bool Loopback() const;
  // "127.0.0.1:8080", "[::1]:8080" (with the port bound).
  std::string Text(int bound_port) const;
};

// "HOST:PORT" or "[IPV6]:PORT" (Usage_Error naming `option` for anything else).
Listen_Address Parse_Listen_Address(std::string_view text, std::string_view option);

class Http_Listener {
 public:
  // `threads` requests at a time (a page's event stream holds one while it is open).
  explicit Http_Listener(std::size_t threads);
  ~Http_Listener();
  Http_Listener(const Http_Listener&) = delete;
  Http_Listener& operator=(const Http_Listener&) = delete;

  httplib::Server& Routes() { return server_; }
  // Binds the address (Failure "cannot listen on ADDRESS" when it cannot) and returns
  // the port. A listener on a loopback address answers only requests whose Host is a
  // name of that address, so that pages of other sites cannot read it through a name
  // that resolves to this machine.
  int Bind(const Listen_Address& address);
  void Start();  // serves on a thread of its own
  void Stop();   // stops serving and waits for the thread

 private:
  httplib::Server server_;
  std::thread thread_;
  std::string allowed_hosts_[3];
  int listening_ = -1;  // the listening socket, once bound
};

}  // namespace morvek::tool
