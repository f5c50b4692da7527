// Loads each line of an NMEA log into a reading and prints the readings that loaded.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "commands.hpp"
#include "morvek/morvek.hpp"

namespace morvek::tool {

int Decode_Command(const Arguments& args) {
  std::ifstream file;
  if (!args.empty()) {
    file.open(args[0], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "morvek: cannot read %s\n", args[0].c_str());
      return 1;
    }
  }
  std::istream& in = args.empty() ? std::cin : file;
  Object_Ref reading = Create_Object("Morvek.GPS_Reading");
  std::string line;
  int loaded = 0, seen = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto start = line.find("$GPRMC,");
    if (start == std::string::npos) continue;
    ++seen;
    if (reading.Call("Load_from_NMEA", {Variant(line.substr(start))}).To_Boolean()) {
      ++loaded;
      std::printf("%s\n", reading.Get("XML").To_String().c_str());
    }
  }
  std::fprintf(stderr, "%d of %d $GPRMC sentences loaded\n", loaded, seen);
  return 0;
}

}  // namespace morvek::tool
