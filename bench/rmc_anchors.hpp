#pragma once
// Two peers that the RMC benchmarks measure the library against, written for the
// benchmarks only (they are not part of the library):
//
// - small_c_parse_rmc: a small C parser in the manner of the minimal NMEA libraries of
//   embedded systems. One call fills a plain struct; no allocation, no objects. The
//   sentence is checked first (a leading "$", printable characters, the "*hh" checksum
//   when there is one), then a format-driven field scanner fills fixed-point values (an
//   integer and a scale) that are turned into floats on request.
// - Lean_Parse_Rmc: the least code that gives GPS_Reading::Load_from_NMEA's result with the
//   same 32-bit arithmetic, bit for bit: a pointer walk over the fields, the standard
//   correctly rounded text-to-double conversion, the coordinate steps, and the date
//   serial of morvek/time.hpp.

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "morvek/error.hpp"
#include "morvek/time.hpp"

// ---------------------------------------------------------------------------------------
// The small C parser.

extern "C" {

struct small_fixed {
  int_least32_t value; /* the number times scale */
  int_least32_t scale; /* 0 when the field was empty */
};
struct small_time {
  int hours, minutes, seconds, microseconds; /* all -1 when the field was empty */
};
struct small_date {
  int day, month, year; /* all -1 when the field was empty */
};
struct small_rmc {
  struct small_time time;
  int valid;
  struct small_fixed latitude, longitude, speed, course, variation;
  struct small_date date;
};

static int small_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/* A sentence: "$", printable characters, an optional "*hh" that must match, an optional
   line end. */
static int small_check(const char *sentence) {
  unsigned char checksum = 0;
  if (*sentence++ != '$') return 0;
  while (*sentence && *sentence != '*' && *sentence >= 0x20 && *sentence <= 0x7e)
    checksum ^= (unsigned char)*sentence++;
  if (*sentence == '*') {
    int high = small_hex(sentence[1]), low = small_hex(sentence[2]);
    if (high < 0 || low < 0 || high * 16 + low != checksum) return 0;
    sentence += 3;
  }
  while (*sentence == '\r' || *sentence == '\n') sentence++;
  return *sentence == '\0';
}

static int small_field_end(char c) { return c == ',' || c == '*' || c == '\0'; }

/* Two digits of a time or a date, read through strtol. */
static int small_two_digits(const char *at) {
  char buffer[3] = {at[0], at[1], '\0'};
  char *end;
  long value;
  if (!isdigit((unsigned char)at[0]) || !isdigit((unsigned char)at[1])) return -1;
  value = strtol(buffer, &end, 10);
  return (int)value;
}

/* Scans the fields of `sentence` after its type by `format`, one character per field:
     t  the sentence type: 5 characters into a char[6]
     c  one character (int *; 0 for an empty field)
     d  a hemisphere N/E = +1, S/W = -1 (int *; 0 for an empty field)
     f  a fixed-point number (struct small_fixed *)
     T  hhmmss[.sss] (struct small_time *)
     D  ddmmyy (struct small_date *)
     _  skipped
   Returns 0 when a field does not read or the sentence has too few fields. */
static int small_scan(const char *sentence, const char *format, ...) {
  va_list ap;
  int ok = 0;
  const char *field = sentence;
  va_start(ap, format);
  for (; *format; format++) {
    const char type = *format;
    if (!field) goto done; /* ran out of fields */
    switch (type) {
      case 't': {
        char *out = va_arg(ap, char *);
        int i;
        if (field[0] != '$') goto done;
        for (i = 0; i < 5; i++) {
          if (small_field_end(field[1 + i])) goto done;
          out[i] = field[1 + i];
        }
        out[5] = '\0';
        break;
      }
      case 'c': {
        int *out = va_arg(ap, int *);
        *out = small_field_end(*field) ? 0 : *field;
        break;
      }
      case 'd': {
        int *out = va_arg(ap, int *);
        if (small_field_end(*field)) {
          *out = 0;
        } else if (*field == 'N' || *field == 'E') {
          *out = 1;
        } else if (*field == 'S' || *field == 'W') {
          *out = -1;
        } else {
          goto done;
        }
        break;
      }
      case 'f': {
        struct small_fixed *out = va_arg(ap, struct small_fixed *);
        int_least32_t value = 0, scale = 1, sign = 1;
        int decimals = 0; /* set after the point */
        const char *p = field;
        if (small_field_end(*p)) {
          out->value = 0;
          out->scale = 0;
          break;
        }
        if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1 : 1;
        for (; !small_field_end(*p); p++) {
          if (isdigit((unsigned char)*p)) {
            int digit = *p - '0';
            if (value > (INT_LEAST32_MAX - digit) / 10) {
              if (decimals) continue; /* decimals that do not fit are dropped */
              goto done;
            }
            value = value * 10 + digit;
            if (decimals) scale *= 10;
          } else if (*p == '.' && !decimals) {
            decimals = 1;
          } else {
            goto done;
          }
        }
        out->value = sign * value;
        out->scale = scale;
        break;
      }
      case 'T': {
        struct small_time *out = va_arg(ap, struct small_time *);
        if (small_field_end(*field)) {
          out->hours = out->minutes = out->seconds = out->microseconds = -1;
          break;
        }
        out->hours = small_two_digits(field);
        out->minutes = small_two_digits(field + 2);
        out->seconds = small_two_digits(field + 4);
        if (out->hours < 0 || out->minutes < 0 || out->seconds < 0) goto done;
        out->microseconds = 0;
        if (field[6] == '.') {
          int digits = 0;
          const char *p = field + 7;
          long value = strtol(p, (char **)&p, 10);
          digits = (int)(p - (field + 7));
          while (digits < 6) value *= 10, digits++;
          while (digits > 6) value /= 10, digits--;
          out->microseconds = (int)value;
        }
        break;
      }
      case 'D': {
        struct small_date *out = va_arg(ap, struct small_date *);
        if (small_field_end(*field)) {
          out->day = out->month = out->year = -1;
          break;
        }
        out->day = small_two_digits(field);
        out->month = small_two_digits(field + 2);
        out->year = small_two_digits(field + 4);
        if (out->day < 0 || out->month < 0 || out->year < 0) goto done;
        break;
      }
      case '_':
        break;
      default:
        goto done;
    }
    /* The next field starts after the next ","; none after "*" or the end. */
    while (!small_field_end(*field)) field++;
    field = *field == ',' ? field + 1 : NULL;
  }
  ok = 1;
done:
  va_end(ap);
  return ok;
}

static int small_parse_rmc(struct small_rmc *frame, const char *sentence) {
  char type[6];
  int validity, latitude_direction, longitude_direction, variation_direction;
  if (!small_check(sentence)) return 0;
  if (!small_scan(sentence, "tTcfdfdffDfd", type, &frame->time, &validity, &frame->latitude,
                  &latitude_direction, &frame->longitude, &longitude_direction, &frame->speed,
                  &frame->course, &frame->date, &frame->variation, &variation_direction))
    return 0;
  if (strcmp(type + 2, "RMC") != 0) return 0;
  frame->valid = validity == 'A';
  frame->latitude.value *= latitude_direction ? latitude_direction : 1;
  frame->longitude.value *= longitude_direction ? longitude_direction : 1;
  frame->variation.value *= variation_direction ? variation_direction : 1;
  return 1;
}

static float small_tofloat(const struct small_fixed *f) {
  if (f->scale == 0) return NAN;
  return (float)f->value / (float)f->scale;
}

/* ddmm.mmmm as degrees. */
static float small_tocoord(const struct small_fixed *f) {
  int_least32_t degrees, minutes;
  if (f->scale == 0) return NAN;
  degrees = f->value / (f->scale * 100);
  minutes = f->value % (f->scale * 100);
  return (float)degrees + (float)minutes / (60 * f->scale);
}

/* Seconds since 1970-01-01 of a date and time, through the C library's calendar (two-digit
   years 80-99 are 1980-1999). */
static long long small_gettime(const struct small_date *d, const struct small_time *t) {
  struct tm tm;
  memset(&tm, 0, sizeof tm);
  if (d->year < 0 || t->hours < 0) return -1;
  tm.tm_year = d->year + (d->year < 80 ? 100 : 0);
  tm.tm_mon = d->month - 1;
  tm.tm_mday = d->day;
  tm.tm_hour = t->hours;
  tm.tm_min = t->minutes;
  tm.tm_sec = t->seconds;
  return (long long)timegm(&tm);
}

}  // extern "C"

// ---------------------------------------------------------------------------------------
// The lean parser.

namespace bench {

struct Lean_Fix {
  double gmt;
  float latitude, longitude, speed, direction;
  bool locked;
};

inline bool Lean_Number(std::string_view text, float &out) {
  if (text.empty()) return false;
  const char *begin = text.data();
  bool negative = *begin == '-';
  if (*begin == '+' || *begin == '-') ++begin;
  double value;
  auto [end, ec] =
      std::from_chars(begin, text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size() || end == begin) return false;
  value = negative ? -value : value;
  if (std::fabs(value) > 3.4028234663852886e38) return false;
  out = static_cast<float>(value);
  return true;
}

inline bool Lean_Coordinate(std::string_view text, float &out) {
  float number;
  if (!Lean_Number(text, number)) return false;
  float v = number / 100.0f;
  float whole = std::trunc(v);
  if (whole < -32768.0f || whole > 32767.0f) return false;
  auto d = static_cast<std::int16_t>(whole);
  float m = static_cast<float>((static_cast<double>(v) - d) * 100.0 / 60.0);
  out = static_cast<float>(static_cast<double>(d) + static_cast<double>(m));
  return true;
}

inline int Lean_Two(const char *p) {
  unsigned a = static_cast<unsigned>(p[0] - '0'), b = static_cast<unsigned>(p[1] - '0');
  return a < 10 && b < 10 ? static_cast<int>(a * 10 + b) : -1;
}

// The fields 0-9 of an RMC sentence (the identifier not examined), all or nothing.
inline bool Lean_Parse_Rmc(std::string_view sentence, Lean_Fix &fix) {
  std::string_view f[10];
  std::size_t n = 0, start = 0;
  for (std::size_t i = 0; i < sentence.size() && n < 10; ++i) {
    if (sentence[i] != ',') continue;
    f[n++] = sentence.substr(start, i - start);
    start = i + 1;
  }
  if (n < 10) {
    if (n < 9) return false;
    f[n++] = sentence.substr(start);
  }
  std::string_view time = f[1], date = f[9];
  if (time.size() < 6 || date.size() < 6) return false;
  int hour = Lean_Two(time.data()), minute = Lean_Two(time.data() + 2);
  int second = Lean_Two(time.data() + 4);
  int day = Lean_Two(date.data()), month = Lean_Two(date.data() + 2);
  int yy = Lean_Two(date.data() + date.size() - 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      month < 1 || month > 12 || day < 1 || yy < 0)
    return false;
  int year = yy < 30 ? 2000 + yy : 1900 + yy;
  float latitude, longitude, speed, direction;
  if (!Lean_Coordinate(f[3], latitude) || !Lean_Coordinate(f[5], longitude) ||
      !Lean_Number(f[7], speed) || !Lean_Number(f[8], direction))
    return false;
  // The date serial by the library's public calendar (a day past the month's end raises).
  try {
    fix.gmt = morvek::Serial_From_Civil({year, month, day, hour, minute, second, 0});
  } catch (const morvek::Error &) {
    return false;
  }
  fix.locked = f[2] == "A";
  fix.latitude = f[4] == "S" ? -latitude : latitude;
  fix.longitude = f[6] == "W" ? -longitude : longitude;
  fix.speed = speed;
  fix.direction = direction;
  return true;
}

}  // namespace bench
