/*
 * Chooses by the address's kind which of three makers builds a receiver's source, and moves the
 * sink on to it.
 */
#include "receiver/receiver_source.hpp"

namespace morvek::detail {

std::shared_ptr<Receiver_Source> Make_Stream_Source(const Source_Address&, Receiver_Source::Sink);
std::shared_ptr<Receiver_Source> Make_Datagram_Source(const Source_Address&, Receiver_Source::Sink);
std::shared_ptr<Receiver_Source> Make_Log_Source(const Source_Address&, Receiver_Source::Sink);

std::shared_ptr<Receiver_Source> Make_Receiver_Source(const Source_Address& address,
                                                      Receiver_Source::Sink sink) {
  switch (address.kind) {
    // gpsd shares the stream source with plain TCP; the whole address goes along, so its kind can
    // still tell the two apart.
    case Source_Kind::Tcp:
    case Source_Kind::Gpsd:
      return Make_Stream_Source(address, std::move(sink));
    case Source_Kind::Udp:
      return Make_Datagram_Source(address, std::move(sink));
    case Source_Kind::File:
    case Source_Kind::Standard_Input:
      return Make_Log_Source(address, std::move(sink));
  }
  // Reached only when kind holds none of the values above; the caller then gets null.
  return nullptr;
}

}  // namespace morvek::detail
