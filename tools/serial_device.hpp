#pragma once
// The serial device a command reads a receiver on. The library's port never reports why
// it could not open (a receiver may be plugged in later), so a command that names a
// device checks it first and says what is wrong.

#include <string>

#include "command_line.hpp"
#include "morvek/gps.hpp"

namespace morvek::tool {

// Failure "cannot open PATH: REASON" unless PATH opens for reading and writing as a
// terminal (a serial port, a USB adapter, a pseudo-terminal).
void Check_Serial_Device(const std::string& path);

// The device of --device PATH or --port N (1 to 16), made the GPS's port and checked.
// `fallback_port` is used when neither is given. Returns the device path.
// --device also takes what GPS.Source reads instead of a serial port: tcp://HOST:PORT,
// udp://[ADDR]:PORT, gpsd://HOST[:PORT], a log file (file://PATH, or PATH with
// "?rate=R" or "?rate=max" after it) or "-" (standard input); it is then made the GPS's
// Source and returned as it is. A plain PATH is a device, as it always was.
std::string Choose_Serial_Device(const Command_Line& line, GPS& gps, int fallback_port);

// True for a --device value that names a source rather than a serial device.
bool Names_Source(const std::string& device);

// --baud N (4800 by default; 9600, 19200, 38400, 57600, 115200) made the GPS's line
// settings "N,N,8,1"; returns N (0 for a GPS that reads a source, which takes no --baud).
int Choose_Baud(const Command_Line& line, GPS& gps);

// --rules 0|1|2 (2 by default, the complete fix) made the GPS's sentence rules.
int Choose_Sentence_Rules(const Command_Line& line, GPS& gps);

// True when the GPS's port is open (its window shows the Disable button).
bool Port_Open(const GPS& gps);

}  // namespace morvek::tool
