/*
 * Opens sockets for the sources and gives their loop resources back. Both openers resolve the host
 * to a list of addresses and walk it until one yields a descriptor, closing those that fail on the
 * way, so the caller owns exactly one descriptor or gets -1. A TCP connection may still be under
 * way when it is returned, and its outcome is then asked for separately. The release functions act
 * directly on the owning loop's thread and post the work to that loop from any other.
 */
#include "receiver/source_socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace morvek::detail {
namespace {

// The caller frees the returned list with freeaddrinfo. An empty host is passed as a null name,
// which together with the passive flag yields the wildcard address to bind to. The call blocks
// while a name is looked up.
addrinfo* Resolve(const std::string& host, int port, int type, bool passive) noexcept {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = type;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0)
    return nullptr;
  return found;
}

bool Is_Multicast(const sockaddr* address) {
  if (address->sa_family == AF_INET)
    return IN_MULTICAST(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
  if (address->sa_family == AF_INET6)
    return IN6_IS_ADDR_MULTICAST(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
  return false;
}

// Closes a descriptor when the last holder goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A second copy would close the same number again, perhaps after it had been given to another
  // descriptor.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

 private:
  int fd_;
};

}  // namespace

int Start_Tcp_Connection(const std::string& host, int port) noexcept {
  addrinfo* found = Resolve(host, port, SOCK_STREAM, false);
  if (found == nullptr) return -1;
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // EINPROGRESS is the usual answer of a non-blocking connect and ends the walk; only an
    // immediate failure moves on to the next address.
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

int Tcp_Connection_State(int fd) noexcept {
  pollfd watched{fd, POLLOUT, 0};
  // The zero timeout makes this a look, not a wait. An interrupted poll also counts as still under
  // way.
  if (::poll(&watched, 1, 0) <= 0) return 0;
  int error = 0;
  socklen_t length = sizeof error;
  // A socket becomes writable when its connection fails as well as when it succeeds; the pending
  // error tells the two apart. Reading it clears it.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return -1;
  return (watched.revents & (POLLERR | POLLHUP)) != 0 ? -1 : 1;
}

int Open_Udp_Socket(const std::string& host, int port) noexcept {
  addrinfo* found = Resolve(host, port, SOCK_DGRAM, true);
  if (found == nullptr) return -1;
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // Several programs may listen to one broadcast or multicast port, as NMEA listeners do.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    bool ok = false;
    if (Is_Multicast(a->ai_addr)) {
      // Bound to the port on every address, with the group joined.
      if (a->ai_family == AF_INET) {
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(static_cast<std::uint16_t>(port));
        // The interface is left zero, so the system chooses the one to join on.
        ip_mreq group{};
        group.imr_multiaddr = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
        // The group is joined only after a successful bind; if either step fails, the socket is
        // closed below and the next address is tried.
        ok = ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
             ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) == 0;
      } else {
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_port = htons(static_cast<std::uint16_t>(port));
        ipv6_mreq group{};
        group.ipv6mr_multiaddr = reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
        ok = ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
             ::setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &group, sizeof group) == 0;
      }
    } else {
      // With an empty host this is the wildcard address from the resolver.
      ok = ::bind(fd, a->ai_addr, a->ai_addrlen) == 0;
    }
    if (!ok) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

void Release_Descriptor(const Loop_Handle& owner, int fd, Message_Loop::Watch_Id watch) noexcept {
  if (owner.Is_Current()) {
    // The watch goes before the close: a closed number can be reused at once, and the loop would
    // then be watching somebody else's descriptor.
    if (watch != 0)
      if (Message_Loop* loop = Message_Loop::Existing()) loop->Unwatch(watch);
    if (fd >= 0) ::close(fd);
    return;
  }
  // Another thread's loop may still poll the descriptor: it unwatches it first, and the
  // descriptor closes with the posted work (here, when that loop has ended).
  try {
    // The posted work shares ownership, so the descriptor stays open until that work is destroyed,
    // whether it ran or was discarded.
    auto descriptor = std::make_shared<Descriptor>(fd);
    owner.Post([descriptor, watch] {
      if (watch != 0)
        if (Message_Loop* loop = Message_Loop::Existing()) loop->Unwatch(watch);
    });
  } catch (...) {
    if (fd >= 0) ::close(fd);
  }
}

void Release_Timer(const Loop_Handle& owner, Message_Loop::Timer_Id timer) noexcept {
  if (timer == 0) return;
  // Here the timer is gone on return; from another thread it may still fire until the posted work
  // has run.
  if (owner.Is_Current()) {
    if (Message_Loop* loop = Message_Loop::Existing()) loop->Remove_Timer(timer);
    return;
  }
  try {
    owner.Post([timer] {
      if (Message_Loop* loop = Message_Loop::Existing()) loop->Remove_Timer(timer);
    });
  } catch (...) {
    // The timer's callback holds its source weakly: left behind, it does nothing.
  }
}

}  // namespace morvek::detail
