// The monitor window on a real serial device (or the simulator), for a person to watch.

#include <chrono>
#include <cstdio>
#include <string>

#include "commands.hpp"
#include "morvek/gps.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/monitor.hpp"
#include "morvek/morvek.hpp"
#include "morvek/serial_ports.hpp"

namespace morvek::tool {

int Monitor_Command(const Arguments& args) {
  std::string device = Option(args, "--device", "");
  int seconds = std::stoi(Option(args, "--seconds", "60"));
  if (!device.empty()) Serial_Ports::Assign(1, device);
  auto gps = GPS::Create();
  gps->Connect({.new_reading =
                    [](const std::shared_ptr<GPS_Reading>& p) {
                      std::printf("fix %s %s\n", Variant(p->Latitude()).To_String().c_str(),
                                  Variant(p->Longitude()).To_String().c_str());
                    },
                .unlocked = [] { std::puts("no valid fix"); },
                .no_data = [] { std::puts("no data"); }});
  Install_Monitor();
  gps->Show_GUI();
  gps->Enable();
  if (Flag(args, "--simulate")) gps->Set_Mode(GPS_MODE_SIMULATOR);
  Message_Loop::Current().Run_For(std::chrono::seconds(seconds));
  return 0;
}

}  // namespace morvek::tool
