// CSV (RFC 4180) with a header line; every event, with or without a position.

#include "export_formats.hpp"
#include "value_text.hpp"

namespace morvek::tool {

void Write_Csv(Event_Source& events, Output_File& out, Csv_Options cells) {
  // These twelve names and the appends below must keep the same order.
  out.Write(
      "id,time,lat,lon,speed,direction,locked,observer,event_type,event_type_name,name,notes\n");
  std::string line;
  events.Each_Row(Row_Order::Identifier, [&](const Event_Row& row) {
    line = std::to_string(row.id) + "," + Iso_Time(row.gmt) + ",";
    Append_Float(line, row.latitude);
    line += ',';
    Append_Float(line, row.longitude);
    line += ',';
    Append_Float(line, row.speed);
    line += ',';
    Append_Float(line, row.direction);
    // Brings the commas on both sides of its cell.
    line += row.locked ? ",true," : ",false,";
    // Texts that come from the database go through Csv_Cell for quoting and the formula guard; the
    // numbers and the time are appended as they are.
    line += Csv_Cell(row.observer, cells) + "," + std::to_string(row.type) + "," +
            Csv_Cell(row.type_name, cells) + "," + Csv_Cell(row.name, cells) + "," +
            Csv_Cell(row.notes, cells) + "\n";
    out.Write(line);
  });
}

}  // namespace morvek::tool
