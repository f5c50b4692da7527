// CSV (RFC 4180) with a header line; every event, with or without a position.

#include "export_formats.hpp"
#include "text_escape.hpp"
#include "value_text.hpp"

namespace morvek::tool {

// Rows are not filtered by Has_Position, unlike in the map formats. The header names the columns
// by position alone, so a column added or moved there needs the same change in the row below.
void Write_Csv(const std::vector<Event_Row>& rows, Output_File& out) {
  out.Write(
      "id,time,lat,lon,speed,direction,locked,observer,event_type,event_type_name,name,notes\n");
  for (const Event_Row& row : rows) {
    std::string line = std::to_string(row.id) + "," + Iso_Time(row.gmt) + ",";
    Append_Float(line, row.latitude);
    line += ',';
    Append_Float(line, row.longitude);
    line += ',';
    Append_Float(line, row.speed);
    line += ',';
    Append_Float(line, row.direction);
    line += row.locked ? ",true," : ",false,";
    // The four text values go through Csv_Field; numbers and the locked flag are written as they
    // are.
    line += Csv_Field(row.observer) + "," + std::to_string(row.type) + "," +
            Csv_Field(row.type_name) + "," + Csv_Field(row.name) + "," + Csv_Field(row.notes) +
            "\n";
    out.Write(line);
  }
}

}  // namespace morvek::tool
