// Decode_Nmea_Sentence: the frame of a sentence (its identifier, its checksum), then the
// table entry of its kind.

#include <array>

#include "morvek/nmea.hpp"
#include "nmea/nmea_sentence.hpp"
#include "nmea/sentence_kinds.hpp"

namespace morvek {
namespace detail {
namespace {

constexpr std::array<Sentence_Kind, 11> Kinds = {{
    {"RMC", Nmea_Kind::RMC, 10, Decode_Rmc},
    {"GGA", Nmea_Kind::GGA, 10, Decode_Gga},
    {"GNS", Nmea_Kind::GNS, 10, Decode_Gns},
    {"GLL", Nmea_Kind::GLL, 5, Decode_Gll},
    {"VTG", Nmea_Kind::VTG, 5, Decode_Vtg},
    {"GSA", Nmea_Kind::GSA, 18, Decode_Gsa},
    {"GSV", Nmea_Kind::GSV, 4, Decode_Gsv},
    {"ZDA", Nmea_Kind::ZDA, 5, Decode_Zda},
    {"GST", Nmea_Kind::GST, 9, Decode_Gst},
    {"GBS", Nmea_Kind::GBS, 2, Decode_Gbs},
    {"PGRMZ", Nmea_Kind::PGRMZ, 3, Decode_Pgrmz},
}};

bool Is_Capital(char c) noexcept { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::span<const Sentence_Kind> Sentence_Kinds() noexcept { return Kinds; }

const Sentence_Kind* Sentence_Kind_Of(std::string_view id) noexcept {
  if (id.size() < 2 || id[0] != '$') return nullptr;
  if (id == "$PGRMZ") return &Kinds.back();
  if (id.size() != 6 || !Is_Capital(id[1]) || !Is_Capital(id[2])) return nullptr;
  const std::string_view name = id.substr(3);
  for (const Sentence_Kind& kind : Kinds)
    if (kind.name == name) return &kind;
  return nullptr;
}

}  // namespace detail

std::string_view Nmea_Kind_Name(Nmea_Kind kind) noexcept {
  for (const detail::Sentence_Kind& k : detail::Kinds)
    if (k.kind == kind) return k.name;
  return {};
}

std::string_view Gnss_System_Name(Gnss_System system) noexcept {
  switch (system) {
    case Gnss_System::GPS:
      return "GPS";
    case Gnss_System::SBAS:
      return "SBAS";
    case Gnss_System::GLONASS:
      return "GLONASS";
    case Gnss_System::Galileo:
      return "Galileo";
    case Gnss_System::BeiDou:
      return "BeiDou";
    case Gnss_System::QZSS:
      return "QZSS";
    case Gnss_System::NavIC:
      return "NavIC";
    default:
      return {};
  }
}

Nmea_Kind Nmea_Kind_Of(std::string_view sentence) noexcept {
  const detail::Sentence_Kind* kind = detail::Sentence_Kind_Of(detail::Nmea_Identifier(sentence));
  return kind ? kind->kind : Nmea_Kind::None;
}

std::string_view Nmea_Field(std::string_view sentence, std::size_t index) noexcept {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    std::size_t comma = sentence.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
  std::size_t end = sentence.find_first_of(",*", start);
  return sentence.substr(start, end == std::string_view::npos ? end : end - start);
}

Nmea_Kind Decode_Nmea_Sentence(std::string_view sentence, Nmea_Update& out) noexcept {
  out = Nmea_Update{};
  while (!sentence.empty() && (sentence.back() == '\r' || sentence.back() == '\n'))
    sentence.remove_suffix(1);
  if (sentence.empty() || sentence[0] != '$') return Nmea_Kind::None;
  if (detail::Has_Checksum_Suffix(sentence)) {
    if (!detail::Checksum_Matches(sentence)) return Nmea_Kind::None;
    sentence.remove_suffix(3);
  }
  const detail::Sentence_Kind* kind = detail::Sentence_Kind_Of(detail::Nmea_Identifier(sentence));
  if (!kind) return Nmea_Kind::None;
  detail::nmea_values::Split_Sentence fields;
  detail::nmea_values::Split(sentence, fields);
  if (fields.count < kind->min_fields) return Nmea_Kind::None;
  out.kind = kind->kind;
  out.talker[0] = sentence[1];
  out.talker[1] = sentence[2];
  if (!kind->decode(fields, out)) {
    out = Nmea_Update{};
    return Nmea_Kind::None;
  }
  return kind->kind;
}

}  // namespace morvek
