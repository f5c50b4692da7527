// Decode_Nmea_Sentence: the frame of a sentence (its identifier, its checksum), then the
// table entry of its kind.

#include <array>
#include <cstdint>

#include "morvek/nmea.hpp"
#include "nmea/nmea_sentence.hpp"
#include "nmea/plain_reset.hpp"
#include "nmea/sentence_kinds.hpp"

namespace morvek {
namespace detail {
namespace {

// Kind_Of_Six returns these entries by index, so their order is fixed. The number is the least
// field count, identifier included: GLL needs 5 because its oldest form ends after the longitude's
// hemisphere. GSA and GSV name a second decoder, used when only the fix is wanted.
constexpr std::array<Sentence_Kind, 11> Kinds = {{
    {"RMC", Nmea_Kind::RMC, 10, Decode_Rmc},
    {"GGA", Nmea_Kind::GGA, 10, Decode_Gga},
    {"GNS", Nmea_Kind::GNS, 10, Decode_Gns},
    {"GLL", Nmea_Kind::GLL, 5, Decode_Gll},
    {"VTG", Nmea_Kind::VTG, 5, Decode_Vtg},
    {"GSA", Nmea_Kind::GSA, 18, Decode_Gsa, Decode_Gsa_Fix},
    {"GSV", Nmea_Kind::GSV, 4, Decode_Gsv, Decode_Gsv_Fix},
    {"ZDA", Nmea_Kind::ZDA, 5, Decode_Zda},
    {"GST", Nmea_Kind::GST, 9, Decode_Gst},
    {"GBS", Nmea_Kind::GBS, 2, Decode_Gbs},
    {"PGRMZ", Nmea_Kind::PGRMZ, 3, Decode_Pgrmz},
}};

bool Is_Capital(char c) noexcept { return c >= 'A' && c <= 'Z'; }

// The entry of the six characters of an identifier ("$GNGGA"), or nullptr: a switch on
// the kind's three letters.
const Sentence_Kind* Kind_Of_Six(const char* id) noexcept {
  // Reads six characters without a length test, so callers must make sure of them first. Any two
  // capitals pass as the talker.
  if (id[0] != '$' || !Is_Capital(id[1]) || !Is_Capital(id[2])) return nullptr;
  // Packs three letters into one number that can serve as a case label. Going through unsigned
  // char keeps a byte above 127 from spreading its sign into the other letters' bits.
  auto code = [](char a, char b, char c) constexpr {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<unsigned char>(c);
  };
  switch (code(id[3], id[4], id[5])) {
    case code('R', 'M', 'C'):
      return &Kinds[0];
    case code('G', 'G', 'A'):
      return &Kinds[1];
    case code('G', 'N', 'S'):
      return &Kinds[2];
    case code('G', 'L', 'L'):
      return &Kinds[3];
    case code('V', 'T', 'G'):
      return &Kinds[4];
    case code('G', 'S', 'A'):
      return &Kinds[5];
    case code('G', 'S', 'V'):
      return &Kinds[6];
    case code('Z', 'D', 'A'):
      return &Kinds[7];
    case code('G', 'S', 'T'):
      return &Kinds[8];
    case code('G', 'B', 'S'):
      return &Kinds[9];
    // "$PGRMZ" splits here as "PG" and "RMZ"; the same three letters after any other pair are
    // refused.
    case code('R', 'M', 'Z'):  // Garmin's proprietary sentence, by its whole name
      return id[1] == 'P' && id[2] == 'G' ? &Kinds[10] : nullptr;
    default:
      return nullptr;
  }
}

// The switch above names each entry by its place in the table.
constexpr bool Kinds_In_Order() {
  // Kind values run one ahead of the indexes, RMC being 1 at index 0.
  for (std::size_t i = 0; i < Kinds.size(); ++i)
    if (Kinds[i].kind != static_cast<Nmea_Kind>(i + 1)) return false;
  return Kinds.size() == 11 && Kinds[10].name == "PGRMZ";
}
// Moving an entry or an enum value stops the build instead of sending sentences to the wrong
// decoder. A new kind needs its own case in the switch and a new size in the check.
static_assert(Kinds_In_Order());

// What a refused sentence leaves: nothing.
void Clear(Nmea_Update& out) noexcept { Plain_Reset(out); }

}  // namespace

std::span<const Sentence_Kind> Sentence_Kinds() noexcept { return Kinds; }

const Sentence_Kind* Sentence_Kind_Of(std::string_view id) noexcept {
  return id.size() == 6 ? Kind_Of_Six(id.data()) : nullptr;
}

}  // namespace detail

std::string_view Nmea_Kind_Name(Nmea_Kind kind) noexcept {
  // A kind without a table entry gives an empty name.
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

// Looks at the identifier alone. A sentence can have a kind here and still be refused by
// Decode_Nmea_Sentence for its checksum, its field count or its contents.
Nmea_Kind Nmea_Kind_Of(std::string_view sentence) noexcept {
  const detail::Sentence_Kind* kind = detail::Sentence_Kind_Of(detail::Nmea_Identifier(sentence));
  return kind ? kind->kind : Nmea_Kind::None;
}

// Field 0 is the identifier, and each round steps past one comma. In "$GPGLL,4916.45,N*hh" index 2
// gives "N", ended by the "*". An index past the last field gives an empty view, just as an empty
// field does.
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

Nmea_Kind Decode_Nmea_Sentence(std::string_view sentence, Nmea_Update& out,
                               Nmea_Detail level) noexcept {
  // Clearing first means each early return below leaves an empty update. The decoders also only
  // add bits to `set`, so old bits would otherwise survive into this sentence.
  detail::Clear(out);
  while (!sentence.empty() && (sentence.back() == '\r' || sentence.back() == '\n'))
    sentence.remove_suffix(1);
  // The body: the sentence without its checksum suffix ("*" and two hexadecimal digits).
  std::string_view body = sentence;
  // Stays -1 when there is no checksum suffix; the sentence is then accepted without a comparison.
  int expected = -1;
  const std::size_t n = sentence.size();
  // "*4F" gives 4 * 16 + 15 = 79. If either character is not hexadecimal, the text stays in the
  // body and counts as no checksum.
  if (n >= 3 && sentence[n - 3] == '*') {
    const int high = detail::Hex_Value(sentence[n - 2]), low = detail::Hex_Value(sentence[n - 1]);
    if (high >= 0 && low >= 0) {
      expected = high * 16 + low;
      body.remove_suffix(3);
    }
  }
  // "$", the identifier, then its comma: every kind has at least one field after it.
  if (body.size() < 7 || body[6] != ',') return Nmea_Kind::None;
  // The size test above covers the six characters read here.
  const detail::Sentence_Kind* kind = detail::Kind_Of_Six(body.data());
  if (!kind) return Nmea_Kind::None;
  detail::nmea_values::Split_Sentence fields;
  // The sum covers the whole body, but a sentence checksum leaves out the "$". Kind_Of_Six has
  // made sure that the body starts with one, and a second exclusive-or cancels it.
  const std::uint8_t sum = detail::nmea_values::Split_And_Xor(body, fields) ^ '$';
  if (expected >= 0 && sum != expected) return Nmea_Kind::None;
  if (fields.count < kind->min_fields) return Nmea_Kind::None;
  out.kind = kind->kind;
  out.talker[0] = body[1];
  out.talker[1] = body[2];
  // A kind without a fix decoder falls back to its full one at either level.
  const detail::Sentence_Decoder decode =
      level == Nmea_Detail::Fix && kind->decode_fix ? kind->decode_fix : kind->decode;
  // A decoder may have stored values before it gives up: Decode_Gll can hold a time yet find
  // neither position nor status. Kind and talker are set by now too, so all of it is cleared
  // again.
  if (!decode(fields, out)) {
    detail::Clear(out);
    return Nmea_Kind::None;
  }
  return kind->kind;
}

Nmea_Kind Decode_Nmea_Sentence(std::string_view sentence, Nmea_Update& out) noexcept {
  return Decode_Nmea_Sentence(sentence, out, Nmea_Detail::Everything);
}

}  // namespace morvek
