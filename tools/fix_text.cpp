/*
 * Appends a fix to the caller's string as one line of JSON or CSV. Both forms walk the
 * Extra_Columns table for the fields after the lock state. JSON leaves out an extra that is
 * unknown, while CSV still writes its comma, so that the values stay under their header names.
 */
#include "fix_text.hpp"

#include <cstdint>
#include <optional>

#include "value_text.hpp"

namespace morvek::tool {
namespace {

// The complete fix's fields, in the order both forms write them.
struct Extra_Column {
  const char* name;
  // Each row sets one of these two member pointers and leaves the other null; a null real tells
  // Known and Append_Extra to read whole.
  std::optional<double> Fix_Extras::*real;
  std::optional<std::int16_t> Fix_Extras::*whole;
};
// A row added here shows up in the JSON by itself, but the CSV header is a literal of its own and
// has to list the same names in the same order.
constexpr Extra_Column Extra_Columns[] = {
    {"alt", &Fix_Extras::altitude, nullptr},
    {"geoid_sep", &Fix_Extras::geoid_separation, nullptr},
    {"quality", nullptr, &Fix_Extras::quality},
    {"mode", nullptr, &Fix_Extras::mode},
    {"sats_used", nullptr, &Fix_Extras::satellites_used},
    {"sats_view", nullptr, &Fix_Extras::satellites_in_view},
    {"pdop", &Fix_Extras::pdop, nullptr},
    {"hdop", &Fix_Extras::hdop, nullptr},
    {"vdop", &Fix_Extras::vdop, nullptr},
    {"err_lat", &Fix_Extras::error_latitude, nullptr},
    {"err_lon", &Fix_Extras::error_longitude, nullptr},
    {"err_alt", &Fix_Extras::error_altitude, nullptr},
};

bool Known(const Fix_Extras& x, const Extra_Column& c) {
  return c.real ? (x.*c.real).has_value() : (x.*c.whole).has_value();
}

// Dereferences the optional unchecked, so call it only after Known has returned true for the same
// column.
void Append_Extra(std::string& out, const Fix_Extras& x, const Extra_Column& c) {
  if (c.real) {
    Append_Double(out, *(x.*c.real));
  } else {
    out += std::to_string(*(x.*c.whole));
  }
}

// A coordinate: a Single's own value as the Single's shortest text (as the receiver's
// rules give it), any other as the exact double's.
void Append_Coordinate(std::string& out, const std::optional<double>& value) {
  if (!value) return;
  // Narrowing and widening again shows whether a float can hold the value: 0.5 comes back equal
  // and is written as a float, 0.1 does not and is written as a double.
  const float single = static_cast<float>(*value);
  if (static_cast<double>(single) == *value) {
    Append_Float(out, single);
  } else {
    Append_Double(out, *value);
  }
}

void Append_Json_Value(std::string& out, const std::optional<double>& coordinate) {
  if (coordinate) {
    Append_Coordinate(out, coordinate);
  } else {
    out += "null";
  }
}

void Append_Json_Value(std::string& out, const std::optional<float>& value) {
  if (value) {
    Append_Float(out, *value);
  } else {
    out += "null";
  }
}

}  // namespace

void Append_Fix_Json(std::string& out, const Fix& fix) {
  out += "{\"time\":";
  if (fix.gmt) {
    out += '"';
    Append_Iso_Time(out, *fix.gmt);
    out += '"';
  } else {
    out += "null";
  }
  out += ",\"lat\":";
  Append_Json_Value(out, fix.latitude);
  out += ",\"lon\":";
  Append_Json_Value(out, fix.longitude);
  out += ",\"speed\":";
  Append_Json_Value(out, fix.speed);
  out += ",\"track\":";
  Append_Json_Value(out, fix.direction);
  // An unknown lock state is written as false rather than null, so readers find a boolean here in
  // either case.
  out += fix.locked.value_or(false) ? ",\"locked\":true" : ",\"locked\":false";
  for (const Extra_Column& c : Extra_Columns) {
    if (!Known(fix.extras, c)) continue;
    out += ",\"";
    out += c.name;
    out += "\":";
    Append_Extra(out, fix.extras, c);
  }
  out += "}\n";
}

const char* Fix_Csv_Header(bool complete) {
  return complete ? "time,lat,lon,speed,track,locked,alt,geoid_sep,quality,mode,sats_used,"
                    "sats_view,pdop,hdop,vdop,err_lat,err_lon,err_alt\n"
                  : "time,lat,lon,speed,track,locked\n";
}

void Append_Fix_Csv(std::string& out, const Fix& fix, bool complete) {
  // An unknown time leaves its field empty, and the comma after it is written regardless.
  if (fix.gmt) Append_Iso_Time(out, *fix.gmt);
  out += ',';
  Append_Coordinate(out, fix.latitude);
  out += ',';
  Append_Coordinate(out, fix.longitude);
  out += ',';
  if (fix.speed) Append_Float(out, *fix.speed);
  out += ',';
  if (fix.direction) Append_Float(out, *fix.direction);
  out += fix.locked.value_or(false) ? ",true" : ",false";
  if (complete) {
    for (const Extra_Column& c : Extra_Columns) {
      out += ',';
      if (Known(fix.extras, c)) Append_Extra(out, fix.extras, c);
    }
  }
  out += '\n';
}

}  // namespace morvek::tool
