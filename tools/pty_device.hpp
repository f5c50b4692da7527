#pragma once
// A pseudo-terminal that plays a receiver: each line sent to it arrives on its device
// path as a serial line does, so that `record`, `monitor` or any host can be tried
// without hardware. The device stays open on this side too, so a reader may come, go and
// come back; lines sent while nobody reads wait in the device's buffer, and when that is
// full they are lost, as a receiver's output is when nobody listens.

#include <chrono>
#include <string>
#include <string_view>

namespace morvek::tool {

class Pty_Device {
 public:
  Pty_Device();  // Failure when no pseudo-terminal can be made
  ~Pty_Device();
  Pty_Device(const Pty_Device&) = delete;
  Pty_Device& operator=(const Pty_Device&) = delete;

  const std::string& Path() const noexcept { return path_; }
  // The side this process writes to; readable when a reader wrote something back.
  int Fd() const noexcept { return master_; }

  // Sends `line` followed by CR LF. False when the device's buffer was full and the line
  // (or its end) was lost.
  bool Send_Line(std::string_view line);
  // Reads and drops what a reader wrote to the device.
  void Discard_Input();
  // Waits until readers have taken everything sent, at most `timeout`; false if not.
  bool Wait_Drained(std::chrono::milliseconds timeout);

 private:
  int master_ = -1;
  int slave_ = -1;  // kept open: the line settings stay and readers may reopen
  std::string path_;
};

}  // namespace morvek::tool
