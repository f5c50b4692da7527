#pragma once
// A lean NMEA parser in the manner of minmea (a small C parser of embedded systems),
// written for the benchmarks only: one check of the sentence (a "$", printable
// characters, the "*hh" checksum when there is one), then a format-driven scanner that
// fills one plain struct per sentence kind with fixed-point numbers (an integer and a
// scale). It reads the kinds the complete-fix decoder reads, so the two can be timed on
// the same sentences. No allocation, no objects.

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace bench::lean {

struct Fixed {
  std::int32_t value = 0, scale = 0;  // scale 0: the field was empty
};
struct Time {
  int hours = -1, minutes = -1, seconds = -1, microseconds = -1;
};
struct Date {
  int day = -1, month = -1, year = -1;
};
struct Satellite {
  int nr = 0, elevation = 0, azimuth = 0, snr = 0;
};

struct Rmc {
  Time time;
  bool valid = false;
  Fixed latitude, longitude, speed, course, variation;
  Date date;
};
struct Gga {
  Time time;
  Fixed latitude, longitude;
  int fix_quality = 0, satellites = 0;
  Fixed hdop, altitude, height;
  char altitude_units = 0, height_units = 0;
};
struct Gsa {
  char mode = 0;
  int fix_type = 0;
  int sats[12] = {};
  Fixed pdop, hdop, vdop;
};
struct Gsv {
  int total_msgs = 0, msg_nr = 0, total_sats = 0;
  Satellite sats[4];
};
struct Vtg {
  Fixed true_track, magnetic_track, speed_knots, speed_kph;
};
struct Gll {
  Fixed latitude, longitude;
  Time time;
  char status = 0, mode = 0;
};
struct Zda {
  Time time;
  Date date;
};
struct Gst {
  Time time;
  Fixed rms, major, minor, orientation, latitude, longitude, altitude;
};

enum class Kind { Unknown, Rmc, Gga, Gsa, Gsv, Vtg, Gll, Zda, Gst, Gns };

inline int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "$", printable characters, an optional "*hh" that must match, an optional line end.
inline bool Check(const char* s) {
  unsigned char sum = 0;
  if (*s++ != '$') return false;
  while (*s && *s != '*' && *s >= 0x20 && *s <= 0x7e) sum ^= static_cast<unsigned char>(*s++);
  if (*s == '*') {
    int high = Hex(s[1]), low = Hex(s[2]);
    if (high < 0 || low < 0 || high * 16 + low != sum) return false;
    s += 3;
  }
  while (*s == '\r' || *s == '\n') ++s;
  return *s == '\0';
}

inline bool Field_End(char c) { return c == ',' || c == '*' || c == '\0'; }

// A fixed-point number: digits with an optional point, an optional sign.
inline bool Scan_Fixed(const char*& p, Fixed& out) {
  out = Fixed{};
  std::int32_t sign = 1, value = 0, scale = 0;
  if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1 : 1;
  bool any = false;
  while (!Field_End(*p)) {
    if (std::isdigit(static_cast<unsigned char>(*p))) {
      if (value < 100000000) {  // keeps within 32 bits; later digits are dropped
        value = value * 10 + (*p - '0');
        if (scale) scale *= 10;
      }
      any = true;
    } else if (*p == '.' && scale == 0) {
      scale = 1;
    } else {
      return false;
    }
    ++p;
  }
  if (any) out = Fixed{sign * value, scale ? scale : 1};
  return true;
}

inline bool Scan_Int(const char*& p, int& out) {
  Fixed f;
  if (!Scan_Fixed(p, f)) return false;
  out = f.scale ? f.value / f.scale : 0;
  return true;
}

inline bool Two(const char* p, int& out) {
  if (!std::isdigit(static_cast<unsigned char>(p[0])) ||
      !std::isdigit(static_cast<unsigned char>(p[1])))
    return false;
  out = (p[0] - '0') * 10 + (p[1] - '0');
  return true;
}

// Scans the fields after the identifier by `format`: c a letter, d a hemisphere (N S E W:
// +1 or -1), f a fixed-point number, i an integer, t the time, D the date, _ a field to
// skip; ";" makes the rest optional.
inline bool Scan(const char* sentence, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  bool optional = false, ok = true;
  const char* p = std::strchr(sentence, ',');
  for (; *format && ok; ++format) {
    if (*format == ';') {
      optional = true;
      continue;
    }
    if (!p || *p != ',') {
      ok = optional;
      break;
    }
    ++p;
    switch (*format) {
      case 'c': {
        char* out = va_arg(ap, char*);
        *out = Field_End(*p) ? 0 : *p;
        break;
      }
      case 'd': {
        int* out = va_arg(ap, int*);
        *out = *p == 'N' || *p == 'E' ? 1 : *p == 'S' || *p == 'W' ? -1 : 0;
        break;
      }
      case 'f': {
        Fixed* out = va_arg(ap, Fixed*);
        const char* q = p;
        ok = Scan_Fixed(q, *out);
        break;
      }
      case 'i': {
        int* out = va_arg(ap, int*);
        const char* q = p;
        ok = Scan_Int(q, *out);
        break;
      }
      case 't': {
        Time* out = va_arg(ap, Time*);
        *out = Time{};
        if (!Field_End(*p)) {
          ok = Two(p, out->hours) && Two(p + 2, out->minutes) && Two(p + 4, out->seconds);
          int micro = 0, scale = 100000;
          if (ok && p[6] == '.')
            for (const char* q = p + 7; std::isdigit(static_cast<unsigned char>(*q));
                 ++q, scale /= 10)
              micro += (*q - '0') * scale;
          out->microseconds = micro;
        }
        break;
      }
      case 'D': {
        Date* out = va_arg(ap, Date*);
        *out = Date{};
        if (!Field_End(*p))
          ok = Two(p, out->day) && Two(p + 2, out->month) && Two(p + 4, out->year);
        break;
      }
      default:  // '_'
        break;
    }
    while (!Field_End(*p)) ++p;
  }
  va_end(ap);
  return ok;
}

inline Kind Kind_Of(const char* s) {
  if (std::strlen(s) < 6 || s[0] != '$') return Kind::Unknown;
  const char* k = s + 3;
  if (!std::strncmp(k, "RMC", 3)) return Kind::Rmc;
  if (!std::strncmp(k, "GGA", 3)) return Kind::Gga;
  if (!std::strncmp(k, "GSA", 3)) return Kind::Gsa;
  if (!std::strncmp(k, "GSV", 3)) return Kind::Gsv;
  if (!std::strncmp(k, "VTG", 3)) return Kind::Vtg;
  if (!std::strncmp(k, "GLL", 3)) return Kind::Gll;
  if (!std::strncmp(k, "ZDA", 3)) return Kind::Zda;
  if (!std::strncmp(k, "GST", 3)) return Kind::Gst;
  if (!std::strncmp(k, "GNS", 3)) return Kind::Gns;
  return Kind::Unknown;
}

// One sentence (a NUL-terminated copy): its kind, or Unknown when it does not check or
// scan. The parsed struct goes into the matching member.
struct Parsed {
  Rmc rmc;
  Gga gga;
  Gsa gsa;
  Gsv gsv;
  Vtg vtg;
  Gll gll;
  Zda zda;
  Gst gst;
};

inline Kind Parse(const char* s, Parsed& out) {
  if (!Check(s)) return Kind::Unknown;
  const Kind kind = Kind_Of(s);
  int lat_dir = 0, lon_dir = 0, var_dir = 0;
  bool ok = false;
  switch (kind) {
    case Kind::Rmc: {
      char status = 0;
      ok = Scan(s, "tcfdfdffDfd", &out.rmc.time, &status, &out.rmc.latitude, &lat_dir,
                &out.rmc.longitude, &lon_dir, &out.rmc.speed, &out.rmc.course, &out.rmc.date,
                &out.rmc.variation, &var_dir);
      out.rmc.valid = status == 'A';
      break;
    }
    case Kind::Gga:
    case Kind::Gns:
      ok = Scan(s, "tfdfdiifcfc", &out.gga.time, &out.gga.latitude, &lat_dir, &out.gga.longitude,
                &lon_dir, &out.gga.fix_quality, &out.gga.satellites, &out.gga.hdop,
                &out.gga.altitude, &out.gga.altitude_units, &out.gga.height);
      break;
    case Kind::Gsa:
      ok = Scan(s, "ciiiiiiiiiiiiifff", &out.gsa.mode, &out.gsa.fix_type, &out.gsa.sats[0],
                &out.gsa.sats[1], &out.gsa.sats[2], &out.gsa.sats[3], &out.gsa.sats[4],
                &out.gsa.sats[5], &out.gsa.sats[6], &out.gsa.sats[7], &out.gsa.sats[8],
                &out.gsa.sats[9], &out.gsa.sats[10], &out.gsa.sats[11], &out.gsa.pdop,
                &out.gsa.hdop, &out.gsa.vdop);
      break;
    case Kind::Gsv: {
      Satellite* v = out.gsv.sats;
      ok = Scan(s, "iii;iiiiiiiiiiiiiiii", &out.gsv.total_msgs, &out.gsv.msg_nr,
                &out.gsv.total_sats, &v[0].nr, &v[0].elevation, &v[0].azimuth, &v[0].snr, &v[1].nr,
                &v[1].elevation, &v[1].azimuth, &v[1].snr, &v[2].nr, &v[2].elevation, &v[2].azimuth,
                &v[2].snr, &v[3].nr, &v[3].elevation, &v[3].azimuth, &v[3].snr);
      break;
    }
    case Kind::Vtg:
      ok = Scan(s, "f_f_f_f", &out.vtg.true_track, &out.vtg.magnetic_track, &out.vtg.speed_knots,
                &out.vtg.speed_kph);
      break;
    case Kind::Gll:
      ok = Scan(s, "fdfd;tcc", &out.gll.latitude, &lat_dir, &out.gll.longitude, &lon_dir,
                &out.gll.time, &out.gll.status, &out.gll.mode);
      break;
    case Kind::Zda: {
      ok = Scan(s, "tiii", &out.zda.time, &out.zda.date.day, &out.zda.date.month,
                &out.zda.date.year);
      break;
    }
    case Kind::Gst:
      ok = Scan(s, "tfffffff", &out.gst.time, &out.gst.rms, &out.gst.major, &out.gst.minor,
                &out.gst.orientation, &out.gst.latitude, &out.gst.longitude, &out.gst.altitude);
      break;
    case Kind::Unknown:
      break;
  }
  return ok ? kind : Kind::Unknown;
}

// What a host takes from a parsed position: degrees from ddmm.mmmm fixed point.
inline double Degrees(const Fixed& f) {
  if (f.scale == 0) return 0;
  const std::int32_t degrees = f.value / (f.scale * 100);
  const std::int32_t minutes = f.value % (f.scale * 100);
  return degrees + static_cast<double>(minutes) / (60.0 * f.scale);
}

}  // namespace bench::lean
