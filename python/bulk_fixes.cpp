// Bulk data for NumPy: the fixes of an NMEA log and the rows of an event set as packed
// records, which morvek/_bulk.py views as structured arrays without copying each value
// into a Python object.
//
// A log is read in chunks (a file by path mapped, with the GIL released) and split into
// lines; each sentence is decoded in C++, on the calling thread:
//   rules 2  the complete fix: every sentence kind of morvek/nmea.hpp, the sentences of
//            one time of day gathered into one fix (Nmea_Epochs), as the receiver does
//   rules 0, 1  the RMC sentences, each loaded by GPS_Reading::Load_from_NMEA
// One row per fix with a position, or per fix that says it has none (unlocked). Unknown
// values are NaN (NaT for the time, -1 for the counts and codes). The rows are handed to
// NumPy where they were written (Fix_Rows), not copied.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "binding.hpp"
#include "morvek/geocoded_eventset.hpp"
#include "morvek/gps_reading.hpp"
#include "object_types.hpp"

#include "morvek/fix.hpp"
#include "morvek/nmea.hpp"
#include "morvek/time.hpp"

namespace morvek::python {
namespace {

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t Not_A_Time = std::numeric_limits<std::int64_t>::min();  // NumPy's NaT

// One fix, as NumPy reads it (morvek._bulk builds the dtype from Fix_Fields).
struct Fix_Row {
  std::int64_t gmt = Not_A_Time;                  // milliseconds since 1970-01-01 UTC
  double latitude = Nan, longitude = Nan;         // decimal degrees, north and east positive
  double speed = Nan;                             // knots
  double direction = Nan;                         // degrees clockwise from true north
  double altitude = Nan, geoid_separation = Nan;  // metres
  double pdop = Nan, hdop = Nan, vdop = Nan;
  double error_latitude = Nan, error_longitude = Nan, error_altitude = Nan;  // metres, 1 sigma
  double magnetic_variation = Nan;                                           // degrees, east +
  std::int16_t quality = -1, mode = -1, satellites_used = -1, satellites_in_view = -1;
  bool locked = false;
};

struct Field_Layout {
  const char* name;
  const char* format;  // NumPy's
  std::size_t offset;
  const char* meaning;
};

#define MORVEK_FIELD(name, format, meaning) \
  { #name, format, offsetof(Fix_Row, name), meaning }
const Field_Layout Fix_Fields[] = {
    MORVEK_FIELD(gmt, "M8[ms]", "fix time in UTC (NaT when unknown)"),
    MORVEK_FIELD(locked, "?", "True for a valid fix"),
    MORVEK_FIELD(latitude, "<f8", "decimal degrees, north positive"),
    MORVEK_FIELD(longitude, "<f8", "decimal degrees, east positive"),
    MORVEK_FIELD(speed, "<f8", "knots"),
    MORVEK_FIELD(direction, "<f8", "course, degrees clockwise from true north"),
    MORVEK_FIELD(altitude, "<f8", "metres above mean sea level"),
    MORVEK_FIELD(geoid_separation, "<f8", "metres, geoid above the WGS 84 ellipsoid"),
    MORVEK_FIELD(quality, "<i2", "GGA fix quality 0-8 (-1 unknown)"),
    MORVEK_FIELD(mode, "<i2", "1 no fix, 2 two-dimensional, 3 three-dimensional (-1 unknown)"),
    MORVEK_FIELD(satellites_used, "<i2", "satellites in the fix (-1 unknown)"),
    MORVEK_FIELD(satellites_in_view, "<i2", "satellites in view (-1 unknown)"),
    MORVEK_FIELD(pdop, "<f8", "position dilution of precision"),
    MORVEK_FIELD(hdop, "<f8", "horizontal dilution of precision"),
    MORVEK_FIELD(vdop, "<f8", "vertical dilution of precision"),
    MORVEK_FIELD(error_latitude, "<f8", "metres, 1 sigma"),
    MORVEK_FIELD(error_longitude, "<f8", "metres, 1 sigma"),
    MORVEK_FIELD(error_altitude, "<f8", "metres, 1 sigma"),
    MORVEK_FIELD(magnetic_variation, "<f8", "degrees, east positive"),
};
#undef MORVEK_FIELD

// Shortest_Double (the double of a float's shortest decimal text) for the values a
// receiver sends, without writing and reading the text. For a float of 0.001 to 2^24, of
// which no decimal of at most seven digits is a halfway point between floats, at most
// one decimal of at most six significant digits rounds to it; the one nearest the float
// is found from its scaled value, and when it rounds back to the float it is the float's
// shortest text, whose double is one correctly rounded division. Any other float (seven
// digits or more, out of that range) goes through the text. (Checked against
// Shortest_Double for every float of the range.)
double Shortest_Value(float value) noexcept {
  static constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  const double magnitude = std::fabs(static_cast<double>(value));
  if (value == 0) return value;
  if (!(magnitude >= 1e-3 && magnitude < 16777216.0)) return Shortest_Double(value);
  // The decimal exponent, from the binary one and one comparison.
  const int binary = static_cast<int>(std::bit_cast<std::uint32_t>(value) >> 23 & 0xff) - 127;
  int decimal = (binary * 78913) >> 18;  // floor(binary * log10(2))
  if (decimal + 1 >= 0 ? magnitude >= Powers[decimal + 1]
                       : magnitude * Powers[-(decimal + 1)] >= 1.0)
    ++decimal;
  const int k = 5 - decimal;  // 10^5 <= magnitude * 10^k < 10^6
  const double scaled = k >= 0 ? magnitude * Powers[k] : magnitude / Powers[-k];
  const double digits = (scaled + 0x1p52) - 0x1p52;  // to the nearest whole number
  const double candidate = k >= 0 ? digits / Powers[k] : digits * Powers[-k];
  if (static_cast<float>(candidate) != static_cast<float>(magnitude)) return Shortest_Double(value);
  return std::signbit(value) ? -candidate : candidate;
}

std::int64_t Milliseconds_Of(double serial) {
  if (!std::isfinite(serial)) return Not_A_Time;
  return std::llround((serial - Unix_Epoch_Serial) * 86400000.0);
}

// The size of the pieces a log is decoded in.
constexpr std::size_t Piece = 1 << 20;

// The fix rows decoded so far, appended as the log is read.
class Fix_Decoder {
 public:
  Fix_Decoder(int rules, py::handle date) : rules_(rules) {
    if (rules < 0 || rules > 2)
      Raise_Python(error_number::Invalid_Procedure_Call,
                   "read_fixes(rules=" + std::to_string(rules) + ")", "rules is 0, 1 or 2");
    if (rules == 2 && !date.is_none()) {
      if (!Is_Date(date))
        Raise_Python(error_number::Type_Mismatch, "read_fixes(date=...)",
                     "date must be a datetime.date");
      epochs_.Set_Fallback_Date(date.attr("year").cast<int>(), date.attr("month").cast<int>(),
                                date.attr("day").cast<int>());
    }
    if (rules != 2) reading_ = GPS_Reading::Create();
  }

  // Takes text that continues the log; lines end at "\n" (a "\r" before it is dropped).
  void Feed(std::string_view text) {
    lines_.clear();
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      if (end == std::string_view::npos) {
        partial_.append(text);
        if (partial_.size() > Max_Line) partial_.clear();  // not a sentence: dropped
        break;
      }
      if (partial_.empty()) {
        lines_.push_back(text.substr(0, end));
      } else {
        carried_ = std::move(partial_);  // the line this piece completes
        carried_.append(text.substr(0, end));
        partial_.clear();
        lines_.push_back(carried_);
      }
      text.remove_prefix(end + 1);
    }
    Lines(lines_);
  }

  // The whole log at once, `all` valid until the call returns (a mapped file).
  void Feed_Whole(std::string_view all) {
    if (rules_ == 2 && partial_.empty()) {
      // Room for a row per two sentences of 64 characters: most logs need no more, and
      // what is reserved and not written is never touched.
      rows_.reserve(rows_.size() + all.size() / 128);
      Use_Huge_Pages(rows_.data(), rows_.capacity() * sizeof(Fix_Row));
      for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = Line_End(all, at);
        Complete_Fix_Line(Sentence_Of(all.substr(at, end - at)));
        at = end + 1;
      }
      return;
    }
    for (std::size_t at = 0; at < all.size(); at += Piece) Feed(all.substr(at, Piece));
  }

  void Finish() {
    if (!partial_.empty()) {
      carried_ = std::move(partial_);
      partial_.clear();
      lines_.assign(1, carried_);
      Lines(lines_);
    }
    if (rules_ == 2 && epochs_.Finish()) Take(epochs_.Completed(0));
  }

  // The rows, handed over (the decoder holds none after).
  std::vector<Fix_Row> Take_Rows() noexcept { return std::move(rows_); }

 private:
  static constexpr std::size_t Max_Line = 64 * 1024;

  // Asks for the rows' memory in huge pages where the system gives them on request: a
  // few faults for the whole log rather than one per 4 KiB written. Only for a block the
  // C library maps apart from its heap (from 32 MiB on), which goes when it is freed.
  static void Use_Huge_Pages(void* memory, std::size_t size) noexcept {
#ifdef MADV_HUGEPAGE
    if (size < (std::size_t{32} << 20)) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(memory) + size) / page * page;
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
  }

  // Where the line that starts at `at` ends: its "\n", or the end of the text. Sixteen
  // characters a step with SSE2: a line is a few dozen characters, fewer than a call of
  // the library's search pays for.
  static std::size_t Line_End(std::string_view text, std::size_t at) noexcept {
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n');
    for (; at + 16 <= text.size(); at += 16) {
      const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at)), newline)));
      if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found));
    }
#endif
    const void* found = std::memchr(text.data() + at, '\n', text.size() - at);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                 : text.size();
  }

  // The sentence of a line: from its "$" to its end, without a "\r" (empty when none).
  static std::string_view Sentence_Of(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '$') return line;  // as most lines start
    const std::size_t dollar = line.find('$');
    return dollar == std::string_view::npos ? std::string_view() : line.substr(dollar);
  }

  void Lines(const std::vector<std::string_view>& lines) {
    for (std::string_view line : lines) {
      const std::string_view sentence = Sentence_Of(line);
      if (sentence.empty()) continue;
      if (rules_ == 2) {
        Complete_Fix_Line(sentence);
      } else {
        Reading_Line(sentence);
      }
    }
  }

  // A sentence of rule set 2, into the open epoch; the epochs it completes become rows.
  // (A row has no satellites: the sentences' lists of them are not read.)
  void Complete_Fix_Line(std::string_view sentence) {
    if (sentence.empty() ||
        Decode_Nmea_Sentence(sentence, update_, Nmea_Detail::Fix) == Nmea_Kind::None)
      return;
    for (int e = 0, n = epochs_.Add(update_); e < n; ++e) Take(epochs_.Completed(e));
  }

  // An RMC sentence of rule set 0 or 1, through the reading's own loader.
  void Reading_Line(std::string_view sentence) {
    const bool rmc =
        rules_ == 0 ? sentence.starts_with("$GPRMC,")
                    : sentence.size() >= 7 && sentence[6] == ',' && sentence.substr(3, 3) == "RMC";
    if (!rmc) return;
    text_.assign(sentence);
    if (!reading_->Load_from_NMEA(text_, rules_)) return;
    Fix_Row row;
    row.gmt = Milliseconds_Of(reading_->GMT());
    row.locked = reading_->Locked();
    row.latitude = Shortest_Double(reading_->Latitude());
    row.longitude = Shortest_Double(reading_->Longitude());
    // Under rule set 1 an empty speed or course keeps the reading's last one: unknown here.
    if (!Field_Empty(sentence, 7)) row.speed = Shortest_Value(reading_->Speed());
    if (!Field_Empty(sentence, 8)) row.direction = Shortest_Value(reading_->Direction());
    Push(row);
  }

  static bool Field_Empty(std::string_view sentence, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
      start = sentence.find(',', start);
      if (start == std::string_view::npos) return true;
      ++start;
    }
    return start >= sentence.size() || sentence[start] == ',' || sentence[start] == '*';
  }

  static double Value(const std::optional<double>& v) { return v ? *v : Nan; }
  static double Value(const std::optional<float>& v) { return v ? Shortest_Value(*v) : Nan; }
  static std::int16_t Value(const std::optional<std::int16_t>& v) { return v ? *v : -1; }

  void Take(const Nmea_Epochs::Epoch& epoch) {
    const Fix& fix = epoch.fix;
    // An epoch that says nothing of a fix (satellites only, a fix without a position) is
    // no row of its own.
    if (!epoch.Positioned() && !(fix.locked && !*fix.locked)) return;
    Fix_Row row;
    row.gmt = fix.gmt ? Milliseconds_Of(*fix.gmt) : Not_A_Time;
    row.locked = fix.locked.value_or(false);
    row.latitude = Value(fix.latitude);
    row.longitude = Value(fix.longitude);
    row.speed = Value(fix.speed);
    row.direction = Value(fix.direction);
    const Fix_Extras& x = fix.extras;
    row.altitude = Value(x.altitude);
    row.geoid_separation = Value(x.geoid_separation);
    row.quality = Value(x.quality);
    row.mode = Value(x.mode);
    row.satellites_used = Value(x.satellites_used);
    row.satellites_in_view = Value(x.satellites_in_view);
    row.pdop = Value(x.pdop);
    row.hdop = Value(x.hdop);
    row.vdop = Value(x.vdop);
    row.error_latitude = Value(x.error_latitude);
    row.error_longitude = Value(x.error_longitude);
    row.error_altitude = Value(x.error_altitude);
    row.magnetic_variation = Value(x.magnetic_variation);
    Push(row);
  }

  Nmea_Epochs epochs_;
  Nmea_Update update_;
  std::vector<std::string_view> lines_;
  std::string carried_;

  // Appends a row with its padding zeroed, so that equal fixes give equal bytes.
  void Push(const Fix_Row& row) {
    rows_.push_back(row);
    constexpr std::size_t used = offsetof(Fix_Row, locked) + sizeof(bool);
    std::memset(reinterpret_cast<char*>(&rows_.back()) + used, 0, sizeof(Fix_Row) - used);
  }

  int rules_;
  std::shared_ptr<GPS_Reading> reading_;
  std::string text_, partial_;
  std::vector<Fix_Row> rows_;
};

// The largest log mapped into memory whole before it is read.
constexpr std::size_t Populated_Size = std::size_t{256} << 20;

// The rows of a log as a writable buffer of bytes, which NumPy views where they lie.
struct Fix_Rows {
  std::vector<Fix_Row> rows;
};

py::object Packed(Fix_Decoder& decoder) { return py::cast(Fix_Rows{decoder.Take_Rows()}); }

// A log by path: mapped into memory (read in pieces where it cannot be) and decoded with
// the GIL released.
py::object Decode_Path(py::handle path, int rules, py::handle date) {
  const std::string name = Path_Of(path, "read_fixes(path)");
  Fix_Decoder decoder(rules, date);
  int failure = 0;
  {
    py::gil_scoped_release release;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
      failure = errno;
    } else {
      // A log of up to Populated_Size is mapped whole at once (one call rather than a
      // fault per few pages); a larger one page by page as it is read.
      const auto size = static_cast<std::size_t>(info.st_size);
      const int populate = size <= Populated_Size ? MAP_POPULATE : 0;
      void* mapped = S_ISREG(info.st_mode) && info.st_size > 0
                         ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | populate, fd, 0)
                         : MAP_FAILED;
      if (mapped != MAP_FAILED) {
        ::madvise(mapped, size, MADV_SEQUENTIAL);
        decoder.Feed_Whole(std::string_view(static_cast<const char*>(mapped), size));
        ::munmap(mapped, size);
      } else {
        std::vector<char> chunk(Piece);
        for (;;) {
          const ssize_t got = ::read(fd, chunk.data(), chunk.size());
          if (got < 0 && errno == EINTR) continue;
          if (got < 0) failure = errno;
          if (got <= 0) break;
          decoder.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
        }
      }
      decoder.Finish();
    }
    if (fd >= 0) ::close(fd);
  }
  if (failure != 0) {
    errno = failure;
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, name.c_str());
    throw py::error_already_set();
  }
  return Packed(decoder);
}

// next_chunk() gives the log's text in pieces (str or bytes), "" or None at its end.
py::object Decode_Chunks(py::object next_chunk, int rules, py::handle date) {
  Fix_Decoder decoder(rules, date);
  for (;;) {
    py::object chunk = next_chunk();
    if (chunk.is_none()) break;
    if (PyBytes_Check(chunk.ptr())) {
      if (PyBytes_GET_SIZE(chunk.ptr()) == 0) break;
      decoder.Feed(std::string_view(PyBytes_AS_STRING(chunk.ptr()),
                                    static_cast<std::size_t>(PyBytes_GET_SIZE(chunk.ptr()))));
    } else if (PyByteArray_Check(chunk.ptr())) {
      if (PyByteArray_GET_SIZE(chunk.ptr()) == 0) break;
      decoder.Feed(std::string_view(PyByteArray_AS_STRING(chunk.ptr()),
                                    static_cast<std::size_t>(PyByteArray_GET_SIZE(chunk.ptr()))));
    } else {
      const std::string text = Text_Of(chunk, "read_fixes (a line of the log)");
      if (text.empty()) break;
      decoder.Feed(text);
    }
  }
  decoder.Finish();
  return Packed(decoder);
}

// --- Event rows --------------------------------------------------------------------------

py::dict Event_Columns(py::handle set_object) {
  auto* set = dynamic_cast<Geocoded_EventSet*>(&Require_Object(set_object, "the event set"));
  if (set == nullptr) throw py::type_error("to_numpy() belongs to a Geocoded_EventSet");
  const auto count = static_cast<std::size_t>(set->Count());
  std::vector<std::int32_t> ids, reading_ids;
  std::vector<std::int16_t> types;
  std::vector<std::int64_t> times;
  std::vector<double> latitudes, longitudes, speeds, directions;
  std::vector<std::uint8_t> locked;
  py::list observers, names, notes;
  for (auto* v : {&ids, &reading_ids}) v->reserve(count);
  for (auto* v : {&latitudes, &longitudes, &speeds, &directions}) v->reserve(count);
  auto text = [](const std::string& s) {
    PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
    if (o == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(o);
  };
  for (const std::shared_ptr<Geocoded_Event>& event : *set) {
    if (!event) continue;
    ids.push_back(event->Id());
    types.push_back(event->Event_Type());
    observers.append(text(event->Observer()));
    names.append(text(event->Name()));
    notes.append(text(event->Notes()));
    const std::shared_ptr<GPS_Reading>& r = event->GPS();
    reading_ids.push_back(r ? r->Id() : -1);
    times.push_back(r ? Milliseconds_Of(r->GMT()) : Not_A_Time);
    latitudes.push_back(r ? Shortest_Double(r->Latitude()) : Nan);
    longitudes.push_back(r ? Shortest_Double(r->Longitude()) : Nan);
    speeds.push_back(r ? Shortest_Double(r->Speed()) : Nan);
    directions.push_back(r ? Shortest_Double(r->Direction()) : Nan);
    locked.push_back(r && r->Locked() ? 1 : 0);
  }
  auto bytes = [](const auto& v) {
    return py::bytes(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(v[0]));
  };
  py::dict columns;
  columns["id"] = py::make_tuple("<i4", bytes(ids));
  columns["observer"] = observers;
  columns["event_type"] = py::make_tuple("<i2", bytes(types));
  columns["name"] = names;
  columns["notes"] = notes;
  columns["reading_id"] = py::make_tuple("<i4", bytes(reading_ids));
  columns["gmt"] = py::make_tuple("M8[ms]", bytes(times));
  columns["latitude"] = py::make_tuple("<f8", bytes(latitudes));
  columns["longitude"] = py::make_tuple("<f8", bytes(longitudes));
  columns["speed"] = py::make_tuple("<f8", bytes(speeds));
  columns["direction"] = py::make_tuple("<f8", bytes(directions));
  columns["locked"] = py::make_tuple("?", bytes(locked));
  return columns;
}

}  // namespace

void Bind_Bulk_Data(py::module_& m) {
  m.attr("COMPLETE_FIX") = py::bool_(true);
  py::class_<Fix_Rows>(m, "_FixRows", py::buffer_protocol(),
                       "The packed fix rows of a log (see _fix_layout), as a buffer of bytes.")
      .def_buffer([](Fix_Rows& r) {
        // An empty buffer still points somewhere, as NumPy expects.
        static char none;
        char* bytes = r.rows.empty() ? &none : reinterpret_cast<char*>(r.rows.data());
        return py::buffer_info(bytes, 1, py::format_descriptor<std::uint8_t>::format(), 1,
                               {static_cast<py::ssize_t>(r.rows.size() * sizeof(Fix_Row))}, {1},
                               /*readonly=*/false);
      });
  m.def(
      "_fix_layout",
      [] {
        py::list fields;
        for (const Field_Layout& f : Fix_Fields)
          fields.append(py::make_tuple(f.name, f.format, f.offset, f.meaning));
        return py::make_tuple(fields, sizeof(Fix_Row));
      },
      "The packed layout of a fix row: ((name, NumPy format, offset, meaning), ...), size.");
  m.def("_decode_fixes_path", &Decode_Path, py::arg("path"), py::arg("rules"), py::arg("date"));
  m.def("_decode_fixes_chunks", &Decode_Chunks, py::arg("next_chunk"), py::arg("rules"),
        py::arg("date"));
  m.def("_event_columns", &Event_Columns, py::arg("events"));
}

}  // namespace morvek::python
