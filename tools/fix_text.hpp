#pragma once
// A fix as one line of JSON or CSV, as `decode` writes it and `monitor` prints it.
//
//   {"time":"2019-03-12T10:51:53.400Z","lat":..,"lon":..,"speed":..,"track":..,
//    "locked":true,"alt":..,"geoid_sep":..,"quality":..,"mode":..,"sats_used":..,
//    "sats_view":..,"pdop":..,"hdop":..,"vdop":..,"err_lat":..,"err_lon":..,"err_alt":..}
//
// Time in UTC (milliseconds when the receiver sent a fraction), lat and lon the exact
// degrees, speed knots, track degrees (null when unknown); the fields after "locked" only
// when known.

#include <string>

#include "morvek/fix.hpp"

namespace morvek::tool {

void Append_Fix_Json(std::string& out, const Fix& fix);

// The CSV header line (with its line end); `complete` adds the columns of the complete fix.
const char* Fix_Csv_Header(bool complete);
// One CSV line; `complete` writes the complete fix's columns (empty when unknown).
void Append_Fix_Csv(std::string& out, const Fix& fix, bool complete);

}  // namespace morvek::tool
