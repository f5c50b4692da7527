#include "nmea/rmc_sentence.hpp"

#include "nmea/nmea_field_readers.hpp"

namespace morvek::detail {
namespace {

void Read_Letter(const Nmea_Fields& fields, std::size_t i, std::optional<char>& out) noexcept {
  if (fields.Has(i) && fields.field[i].size == 1) out = fields.field[i].text[0];
}

// A field into `out`, which stays empty when the field is absent or does not read. (The
// readers write into the struct in place: a value returned through a temporary costs
// more here than reading it.)
template <typename Value>
void Read_Field(const Nmea_Fields& fields, std::size_t i,
                bool (*read)(std::string_view, Value&) noexcept, std::optional<Value>& out) {
  Value value;
  if (fields.Has(i) && read(fields[i], value)) out = value;
}

}  // namespace

Rmc_Sentence Parse_Rmc(std::string_view sentence, Checksum_Suffix suffix) noexcept {
  Rmc_Sentence rmc;
  rmc.checksum_present = Has_Checksum_Suffix(sentence);
  std::string_view text = sentence;
  if (suffix == Checksum_Suffix::Separate) {
    rmc.checksum_matches = rmc.checksum_present && Checksum_Matches(sentence);
    if (rmc.checksum_present) text.remove_suffix(3);
  }
  Split_First_Fields(text, rmc.fields);
  const Nmea_Fields& f = rmc.fields;
  rmc.identifier = f[0];
  rmc.talker = Rmc_Talker(rmc.identifier);
  Read_Field(f, 1, Read_Nmea_Time, rmc.time);
  Read_Letter(f, 2, rmc.status);
  Read_Field(f, 3, Read_Nmea_Coordinate, rmc.latitude);
  Read_Letter(f, 4, rmc.latitude_hemisphere);
  Read_Field(f, 5, Read_Nmea_Coordinate, rmc.longitude);
  Read_Letter(f, 6, rmc.longitude_hemisphere);
  Read_Field(f, 7, Read_Nmea_Number, rmc.speed_knots);
  Read_Field(f, 8, Read_Nmea_Number, rmc.course);
  Read_Field(f, 9, Read_Nmea_Date, rmc.date);
  Read_Field(f, 10, Read_Nmea_Number, rmc.magnetic_variation);
  Read_Letter(f, 11, rmc.variation_hemisphere);
  Read_Letter(f, 12, rmc.mode);
  Read_Letter(f, 13, rmc.navigational_status);
  return rmc;
}

}  // namespace morvek::detail
