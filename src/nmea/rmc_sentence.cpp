#include "nmea/rmc_sentence.hpp"

namespace morvek::detail {
namespace {

std::optional<char> Letter(const Nmea_Fields& fields, std::size_t i) {
  if (!fields.Has(i) || fields[i].size() != 1) return std::nullopt;
  return fields[i][0];
}

template <typename Convert>
auto Field_Value(const Nmea_Fields& fields, std::size_t i, Convert convert)
    -> decltype(convert(std::string_view())) {
  if (!fields.Has(i)) return std::nullopt;
  return convert(fields[i]);
}

// A number field into `out`, which stays empty when the field is absent or unreadable.
void Read_Field(const Nmea_Fields& fields, std::size_t i, bool (*read)(std::string_view, float&),
                std::optional<float>& out) {
  float value;
  if (fields.Has(i) && read(fields[i], value)) out = value;
}

}  // namespace

Rmc_Sentence Parse_Rmc(std::string_view sentence, Checksum_Suffix suffix) noexcept {
  const bool separate = suffix == Checksum_Suffix::Separate;
  Rmc_Sentence rmc;
  Split_First_Fields(separate ? Without_Checksum_Suffix(sentence) : sentence, rmc.fields);
  rmc.checksum_present = Has_Checksum_Suffix(sentence);
  if (separate) rmc.checksum_matches = rmc.checksum_present && Checksum_Matches(sentence);
  const Nmea_Fields& f = rmc.fields;
  rmc.identifier = f[0];
  rmc.talker = Rmc_Talker(rmc.identifier);
  rmc.time = Field_Value(f, 1, Nmea_Time_Of);
  rmc.status = Letter(f, 2);
  Read_Field(f, 3, Read_Nmea_Coordinate, rmc.latitude);
  rmc.latitude_hemisphere = Letter(f, 4);
  Read_Field(f, 5, Read_Nmea_Coordinate, rmc.longitude);
  rmc.longitude_hemisphere = Letter(f, 6);
  Read_Field(f, 7, Read_Nmea_Number, rmc.speed_knots);
  Read_Field(f, 8, Read_Nmea_Number, rmc.course);
  rmc.date = Field_Value(f, 9, Nmea_Date_Of);
  Read_Field(f, 10, Read_Nmea_Number, rmc.magnetic_variation);
  rmc.variation_hemisphere = Letter(f, 11);
  rmc.mode = Letter(f, 12);
  rmc.navigational_status = Letter(f, 13);
  return rmc;
}

}  // namespace morvek::detail
