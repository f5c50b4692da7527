#pragma once
// Sockets and loop resources of the receiver's sources: opening a TCP connection without
// waiting for it, a UDP socket bound to a port (a multicast group joined), and handing
// descriptors, watches and timers back to the loop that owns them.

#include <string>

#include "morvek/message_loop.hpp"

namespace morvek::detail {

// A non-blocking TCP socket whose connection to HOST:PORT is under way (or made); -1 when
// the name does not resolve or no socket can be made. A name is resolved here, on the
// calling thread.
int Start_Tcp_Connection(const std::string& host, int port) noexcept;

// 1 when a socket from Start_Tcp_Connection is connected, -1 when its connection failed,
// 0 while it is still under way.
int Tcp_Connection_State(int fd) noexcept;

// A non-blocking UDP socket that receives the datagrams sent to PORT: on every address
// when `host` is empty, else on the local address `host`, or, for a multicast group, on
// every address with the group joined. -1 when it cannot be made or bound.
int Open_Udp_Socket(const std::string& host, int port) noexcept;

// Unwatches `watch` (0: none) and closes `fd` (-1: none) on the loop of `owner`: at once
// when that is the calling thread's, else during its next pass (at once when it ended).
void Release_Descriptor(const Loop_Handle& owner, int fd, Message_Loop::Watch_Id watch) noexcept;
// Removes `timer` (0: none) from the loop of `owner`, as above.
void Release_Timer(const Loop_Handle& owner, Message_Loop::Timer_Id timer) noexcept;

}  // namespace morvek::detail
