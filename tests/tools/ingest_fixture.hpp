#pragma once
// What the tests of `serve --ingest` share: a running server with its HTTP and NMEA ports
// (free ports it chose), and the plain clients the field units are: one HTTP/1.1 request
// on a connection of its own, and a TCP connection that sends NMEA lines.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/loopback.hpp"
#include "tool_fixture.hpp"

namespace morvek::test {

// Base64 with padding, as HTTP Basic carries "user:password".
inline std::string Base64(const std::string& bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[v >> 18 & 63];
    out += alphabet[v >> 12 & 63];
    out += i + 1 < bytes.size() ? alphabet[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
  }
  return out;
}

struct Http_Reply {
  int status = 0;  // 0: no answer
  std::string head, body;
};

// One request: `headers` are complete lines ("Authorization: Bearer x"); a body gets its
// Content-Length.
inline Http_Reply Http(int port, const std::string& method, const std::string& target,
                       const std::vector<std::string>& headers = {}, const std::string& body = "") {
  int fd = Connect_Loopback(port);
  Http_Reply reply;
  if (fd < 0) return reply;
  std::string request = method + " " + target +
                        " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nConnection: close\r\n";
  for (const std::string& h : headers) request += h + "\r\n";
  if (!body.empty() || method == "POST")
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  Send_All(fd, request + "\r\n" + body);
  std::string text = Read_Until_Closed(fd, std::chrono::seconds(20));
  ::close(fd);
  std::size_t end = text.find("\r\n\r\n");
  if (text.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return reply;
  reply.status = std::atoi(text.c_str() + 9);
  reply.head = text.substr(0, end);
  reply.body = text.substr(end + 4);
  return reply;
}

inline Http_Reply Post_Json(int port, const std::string& target, const std::string& json,
                            std::vector<std::string> headers = {}) {
  headers.push_back("Content-Type: application/json");
  return Http(port, "POST", target, headers, json);
}

// `morvek serve --db DB` with both ingest listeners on free loopback ports.
class Ingest_Server {
 public:
  explicit Ingest_Server(const std::string& db, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"serve",       "--db",          db,
                                  "--listen",    "127.0.0.1:0",   "--ingest",
                                  "127.0.0.1:0", "--ingest-nmea", "127.0.0.1:0"};
    args.insert(args.end(), more.begin(), more.end());
    process_ = std::make_unique<Tool_Process>(args);
    if (process_->Wait_For_Err("Ctrl-C stops", std::chrono::seconds(30))) {
      http_ = Port_After("(OsmAnd, Traccar Client, OwnTracks) on 127.0.0.1:");
      nmea_ = Port_After("NMEA over TCP on 127.0.0.1:");
      page_ = process_->First_Line(std::chrono::seconds(5));
    }
  }
  ~Ingest_Server() {
    if (process_) Stop();
  }

  int Http_Port() const { return http_; }
  // The page's address, "http://127.0.0.1:PORT/".
  const std::string& Page_Url() const { return page_; }
  int Nmea_Port() const { return nmea_; }
  bool Running() const { return http_ > 0 && nmea_ > 0; }
  const std::string& Err() const { return process_->Err_So_Far(); }
  bool Wait_For_Err(const std::string& text) {
    return process_->Wait_For_Err(text, std::chrono::seconds(10));
  }
  // Ctrl-C, and what the server did.
  Tool_Result Stop() {
    process_->Signal(SIGINT);
    Tool_Result r = process_->Finish();
    process_.reset();
    return r;
  }

 private:
  int Port_After(const std::string& text) const {
    const std::string& err = process_->Err_So_Far();
    std::size_t at = err.find(text);
    return at == std::string::npos ? 0 : std::atoi(err.c_str() + at + text.size());
  }

  std::unique_ptr<Tool_Process> process_;
  int http_ = 0, nmea_ = 0;
  std::string page_;
};

}  // namespace morvek::test
