// The command's export writers on events with random fields (any bytes in the texts, any
// float or date, positions off the map): each output is read by a strict reader of its
// format (libxml2 for GPX, SVG and the library's event-set XML, nlohmann's JSON parser for
// GeoJSON, an RFC 4180 reader here for CSV), carries every event it should, and gives
// back the texts it was given where its format can hold them.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../tools/export_formats.hpp"
#include "fuzz_support.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_eventset.hpp"
#include "morvek/gps_reading.hpp"

namespace {

using namespace morvek;
using tool::Event_Row;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  template <class T>
  T Raw() {
    unsigned char bytes[sizeof(T)] = {};
    for (unsigned char& b : bytes) b = Byte();
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  std::string Text() {
    std::string text;
    for (std::size_t n = Byte() % 24; n > 0 && at_ < size_; --n) text += static_cast<char>(Byte());
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A float from the input: half the time a plain coordinate-like value, else its bits.
float Float_Of(Bytes& in, float scale) {
  const std::uint8_t kind = in.Byte();
  if (kind % 2 == 0)
    return static_cast<float>(static_cast<std::int16_t>(in.Raw<std::uint16_t>())) * scale /
           32768.0f;
  return in.Raw<float>();
}

Event_Row Row_Of(Bytes& in, std::int32_t id) {
  Event_Row row;
  row.id = id;
  row.type = in.Raw<std::int16_t>();
  const std::uint8_t flags = in.Byte();
  row.locked = (flags & 1) != 0;
  row.gmt = (flags & 2) != 0 ? in.Raw<double>() : 40026.8 + in.Byte() / 86400.0;
  row.latitude = Float_Of(in, 100);
  row.longitude = Float_Of(in, 200);
  row.speed = Float_Of(in, 50);
  row.direction = Float_Of(in, 400);
  row.name = in.Text();
  row.observer = in.Text();
  row.notes = in.Text();
  row.type_name = in.Text();
  return row;
}

bool Valid_Utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    std::uint32_t code = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = code << 6 | (d & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

bool Has_Control(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// libxml2 reads the document without recovering from any error.
bool Well_Formed_Xml(const std::string& text) {
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return false;
  xmlFreeDoc(doc);
  return true;
}

// RFC 4180: records of fields; a quoted field doubles its quotes and may hold anything.
// Nullopt when the text breaks the grammar.
std::optional<std::vector<std::vector<std::string>>> Csv_Records(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  bool field_started = false;
  while (i < text.size()) {
    const char c = text[i];
    if (!field_started && c == '"') {
      ++i;
      for (;;) {
        if (i >= text.size()) return std::nullopt;  // an unclosed quote
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
      field_started = true;
      if (i < text.size() && text[i] != ',' && text[i] != '\n') return std::nullopt;
      continue;
    }
    if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
      field_started = false;
    } else if (c == '\n') {
      record.push_back(std::move(field));
      field.clear();
      field_started = false;
      records.push_back(std::move(record));
      record.clear();
    } else {
      // A quote or a CR in an unquoted field: a reader would take it apart.
      if (c == '"' || c == '\r') return std::nullopt;
      field += c;
      field_started = true;
    }
    ++i;
  }
  if (!record.empty() || field_started) return std::nullopt;  // no line end at the end
  return records;
}

// The rows as the writers read them (from memory, as the demo's).
struct Rows_Source {
  explicit Rows_Source(const std::vector<Event_Row>& rows)
      : selected{Geocoded_EventSet::Create(), rows, {}}, source(selected) {}
  tool::Selected_Events selected;
  tool::Events_In_Memory source;
};

void Check_Csv(const std::vector<Event_Row>& rows, Csv_Options options) {
  std::string text;
  tool::Output_File out(tool::Output_File::Into_Memory{}, text);
  Rows_Source events(rows);
  tool::Write_Csv(events.source, out, options);
  auto records = Csv_Records(text);
  fuzz::Check(records.has_value(), "CSV reads as RFC 4180");
  fuzz::Check(records->size() == rows.size() + 1, "CSV: a header and one record per event");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::string>& r = (*records)[i + 1];
    fuzz::Check(r.size() == 12, "CSV: twelve fields per record");
    const std::string& name = rows[i].name;
    // Text CSV can hold comes back as it was (a formula only when the guard is off).
    if (!options.formula_guard && Valid_Utf8(name) && !Has_Control(name))
      fuzz::Check(r[10] == name, "CSV: the name comes back");
  }
}

void Check_Geojson(const std::vector<Event_Row>& rows) {
  std::string text;
  tool::Output_File out(tool::Output_File::Into_Memory{}, text);
  Rows_Source events(rows);
  tool::Write_Geojson(events.source, out);
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    fuzz::Fail(std::string("GeoJSON reads as JSON: ") + e.what());
  }
  std::size_t placed = 0;
  for (const Event_Row& row : rows) placed += tool::Has_Position(row);
  fuzz::Check(document["features"].size() == placed, "GeoJSON: one feature per placed event");
  std::size_t f = 0;
  for (const Event_Row& row : rows) {
    if (!tool::Has_Position(row)) continue;
    const nlohmann::json& properties = document["features"][f++]["properties"];
    if (Valid_Utf8(row.observer))
      fuzz::Check(properties["observer"] == row.observer, "GeoJSON: the observer comes back");
  }
}

void Check_Xml_Writers(const std::vector<Event_Row>& rows) {
  std::string gpx, svg;
  Rows_Source events(rows);
  tool::Output_File gpx_out(tool::Output_File::Into_Memory{}, gpx);
  tool::Write_Gpx(events.source, gpx_out);
  fuzz::Check(Well_Formed_Xml(gpx), "GPX is well-formed XML");
  tool::Output_File svg_out(tool::Output_File::Into_Memory{}, svg);
  tool::Write_Svg(tool::Summarize_For_Map(events.source), svg_out);
  fuzz::Check(Well_Formed_Xml(svg), "SVG is well-formed XML");
}

// The library's event-set XML of events made from the rows: what the setters take.
void Check_Event_Set_Xml(const std::vector<Event_Row>& rows) {
  auto set = Geocoded_EventSet::Create();
  for (const Event_Row& row : rows) {
    try {
      auto reading = GPS_Reading::Create();
      reading->Set_GMT(row.gmt);
      reading->Set_Latitude(row.latitude);
      reading->Set_Longitude(row.longitude);
      auto event = Geocoded_Event::Create();
      event->Set_Name(row.name);
      event->Set_Observer(row.observer);
      event->Set_Notes(row.notes);
      event->Set_Event_Type(row.type);
      event->Set_GPS(reading);
      set->Add(event);
    } catch (const Error&) {
      // A value the library refuses never reaches an export.
    }
  }
  fuzz::Check(Well_Formed_Xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + set->XML()),
              "event-set XML is well-formed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlInitParser();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  std::vector<Event_Row> rows;
  const std::size_t count = 1 + in.Byte() % 6;
  for (std::size_t i = 0; i < count; ++i)
    rows.push_back(Row_Of(in, static_cast<std::int32_t>(i + 1)));
  Check_Xml_Writers(rows);
  Check_Geojson(rows);
  Check_Csv(rows, Csv_Options{});
  Check_Csv(rows, Csv_Options{.formula_guard = false});
  Check_Event_Set_Xml(rows);
  return 0;
}
