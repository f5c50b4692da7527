// A streaming importer of the kind a careful C programmer writes, the anchor that
// `morvek import` is measured against (bench/compare): each line of an NMEA log read with
// fgets, its RMC sentence parsed by the small C parser of rmc_anchors.hpp, each locked fix
// inserted as a reading and an event (the same columns morvek writes: the event named by
// its UTC time, its notes naming the log) through two statements prepared once, all in
// one transaction committed durably at the end (synchronous=FULL, as the library).
//
// usage: anchor_import LOG DATABASE OBSERVER     (DATABASE made by `morvek db init`)

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "rmc_anchors.hpp"

namespace {

constexpr double Unix_Epoch_Serial = 25569;  // 1970-01-01 as a date serial

int Fail(sqlite3* db, const char* what) {
  std::fprintf(stderr, "anchor_import: %s: %s\n", what, db ? sqlite3_errmsg(db) : "");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: anchor_import LOG DATABASE OBSERVER\n");
    return 2;
  }
  std::FILE* log = std::fopen(argv[1], "rb");
  if (log == nullptr) return Fail(nullptr, "cannot read the log");
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return Fail(db, "cannot open the database");
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return Fail(db, "begin");
  sqlite3_stmt* reading = nullptr;
  sqlite3_stmt* event = nullptr;
  if (sqlite3_prepare_v2(db,
                         "INSERT INTO GPS_READINGS (GMT, LATITUDE, LONGITUDE, SPEED, DIRECTION, "
                         "LOCKED) VALUES (?1, ?2, ?3, ?4, ?5, -1)",
                         -1, &reading, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db,
                         "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, "
                         "NOTES, GPS_READING_ID) VALUES (?1, ?2, 1, ?3, ?4)",
                         -1, &event, nullptr) != SQLITE_OK)
    return Fail(db, "prepare");
  const std::string notes = std::string("imported from ") + argv[1];
  char line[4096];
  long long saved = 0;
  while (std::fgets(line, sizeof line, log) != nullptr) {
    const char* sentence = std::strchr(line, '$');
    small_rmc rmc;
    if (sentence == nullptr || !small_parse_rmc(&rmc, sentence) || !rmc.valid) continue;
    const long long seconds = small_gettime(&rmc.date, &rmc.time);
    if (seconds < 0) continue;
    char name[32];
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc;
    gmtime_r(&t, &utc);
    std::strftime(name, sizeof name, "%Y-%m-%dT%H:%M:%SZ", &utc);
    const float course = small_tofloat(&rmc.course);
    sqlite3_bind_double(
        reading, 1,
        (static_cast<double>(seconds) + rmc.time.microseconds / 1e6) / 86400.0 + Unix_Epoch_Serial);
    sqlite3_bind_double(reading, 2, small_tocoord(&rmc.latitude));
    sqlite3_bind_double(reading, 3, small_tocoord(&rmc.longitude));
    sqlite3_bind_double(reading, 4, small_tofloat(&rmc.speed));
    sqlite3_bind_double(reading, 5, course == course ? course : 0);
    if (sqlite3_step(reading) != SQLITE_DONE) return Fail(db, "insert a reading");
    sqlite3_reset(reading);
    sqlite3_bind_text(event, 1, name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(event, 2, argv[3], -1, SQLITE_STATIC);
    sqlite3_bind_text(event, 3, notes.c_str(), static_cast<int>(notes.size()), SQLITE_STATIC);
    sqlite3_bind_int64(event, 4, sqlite3_last_insert_rowid(db));
    if (sqlite3_step(event) != SQLITE_DONE) return Fail(db, "insert an event");
    sqlite3_reset(event);
    ++saved;
  }
  sqlite3_finalize(reading);
  sqlite3_finalize(event);
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(db, "commit");
  sqlite3_close(db);
  std::fclose(log);
  std::fprintf(stderr, "anchor_import: %lld events\n", saved);
  return 0;
}
