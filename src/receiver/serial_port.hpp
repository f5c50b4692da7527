#pragma once
// The serial-port component of the receiver window: a port number, line settings text,
// an open state, a read of every waiting character, and a notification on the owning
// thread's Message_Loop when characters arrive.
//
// Failures raise morvek::Error with number error_number::Port (8002) and a text that
// names the problem; the receiver window catches them all. The device is opened raw
// (termios), without becoming the controlling terminal, non-blocking, and locked with
// flock() so that a second port object cannot open the same device meanwhile.
//
// A device that vanishes (end of file, EIO, hang-up or error on the descriptor) closes
// the port quietly; the owner notices through Port_Open() after the notification.
//
// Thread rule: the port belongs to the thread that opened it, whose loop watches the
// descriptor. The watch reaches the port only while it lives, and a port closed on
// another thread leaves the unwatching and the closing of its descriptor to that
// thread's loop (right away when the loop has ended), so no loop ever polls a descriptor
// that was closed under it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "morvek/message_loop.hpp"
#include "receiver/serial_settings.hpp"

namespace morvek::detail {

class Serial_Port {
 public:
  // Most characters one Input() returns; more stay waiting and notify again.
  static constexpr std::size_t Max_Input_Per_Read = 65536;

  Serial_Port() = default;
  ~Serial_Port();
  Serial_Port(const Serial_Port&) = delete;
  Serial_Port& operator=(const Serial_Port&) = delete;

  // Port number 1..16 (Serial_Ports names its device). Refused while the port is open or
  // outside the range; the old number stays.
  std::int16_t Comm_Port() const noexcept { return comm_port_; }
  void Set_Comm_Port(std::int16_t number);

  // Line settings text; malformed text is refused and the old settings stay. While open,
  // new settings are applied to the line at once.
  const std::string& Settings() const noexcept { return settings_text_; }
  void Set_Settings(std::string_view text);

  bool Port_Open() const noexcept { return fd_ >= 0; }
  // Opening an open port or closing a closed one raises an error, as the component does.
  void Set_Port_Open(bool open);
  // Closes the port if it is open; never fails.
  void Close() noexcept;

  // Removes and returns the waiting characters (at most Max_Input_Per_Read). A vanished
  // device closes the port quietly; then, or when nothing waits, the result is "".
  // Raises an error when the port is closed.
  std::string Input();

  // Called on the thread that opened the port whenever characters arrived or the line
  // changed state (hang-up). The owner reads Input() from inside it.
  void Set_Notification(std::function<void()> notify) { notify_ = std::move(notify); }

 private:
  void Open();
  void Apply_Settings(int fd, const Line_Settings& settings) const;
  void On_Descriptor(unsigned events);

  std::int16_t comm_port_ = 1;
  std::string settings_text_ = "4800,N,8,1";
  Line_Settings settings_;
  int fd_ = -1;
  Loop_Handle loop_;  // the loop that watches fd_
  Message_Loop::Watch_Id watch_ = 0;
  // What the watch holds weakly while the port is open: the port itself.
  std::shared_ptr<Serial_Port*> self_;
  bool hangup_seen_ = false;
  std::function<void()> notify_;
};

}  // namespace morvek::detail
