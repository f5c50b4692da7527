// Real receiver logs (gpsd's regression corpus) through the framing and the decoder.
// Each log is fed in small chunks; every fix the receiver raises must equal an
// independent double-precision reading of its own sentence within 32-bit rounding, no
// decodable $GPRMC may be lost, and the fixes must agree with gpsd's reports (TPV objects
// of the .chk files, matched by the second of the fix) except where gpsd took the
// position of an epoch from another sentence, as the corpus README documents.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/text_forms.hpp"
#include "receiver/receiver_fixture.hpp"

namespace morvek::test {
namespace {

namespace fs = std::filesystem;

constexpr double Degree_Tolerance = 5e-5;  // 32-bit steps on ddmm.mmmm: a few ulps
constexpr double Knots_To_Ms = 1852.0 / 3600.0;

std::string Read_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::size_t start = 0, end;
  while ((end = text.find(at, start)) != std::string::npos) {
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// A plain decimal number, read in double precision; false for anything else.
bool Number(const std::string& text, double& out) {
  if (text.empty() || text.find_first_not_of("+-.0123456789") != std::string::npos) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

struct Fix {
  double latitude, longitude, speed_knots;
  std::string second;           // "yyyy-mm-ddThh:mm:ss"
  bool course_readable = true;  // without it the receiver stores the fix but raises nothing
  bool speed_given = true;      // rule set 1: an empty speed keeps the reading's speed
};

// The reference reading of a $GPRMC line with status A, written independently of the
// library: degrees and minutes in double precision.
std::optional<Fix> Reference_Decode(const std::string& sentence) {
  std::vector<std::string> f = Split(sentence, ',');
  if (f.size() < 10 || f[0] != "$GPRMC" || f[2] != "A") return std::nullopt;
  const std::string &time = f[1], &date = f[9];
  if (time.size() < 6 || date.size() < 6) return std::nullopt;
  for (int i = 0; i < 6; ++i)
    if (!isdigit(static_cast<unsigned char>(time[i])) ||
        !isdigit(static_cast<unsigned char>(date[i])))
      return std::nullopt;
  int day = std::stoi(date.substr(0, 2)), month = std::stoi(date.substr(2, 2));
  int yy = std::stoi(date.substr(date.size() - 2));
  int hour = std::stoi(time.substr(0, 2)), minute = std::stoi(time.substr(2, 2));
  int second = std::stoi(time.substr(4, 2));
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  double lat, lon, speed, course;
  if (!Number(f[3], lat) || !Number(f[5], lon) || !Number(f[7], speed)) return std::nullopt;
  auto degrees = [](double ddmm) { return std::trunc(ddmm / 100) + std::fmod(ddmm, 100) / 60; };
  Fix fix{degrees(lat) * (f[4] == "S" ? -1 : 1), degrees(lon) * (f[6] == "W" ? -1 : 1), speed, "",
          Number(f[8], course)};
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", yy < 30 ? 2000 + yy : 1900 + yy,
                month, day, hour, minute, second);
  fix.second = text;
  return fix;
}

// The reference reading of an RMC line under rule set 1 (any receiver), as independent of
// the library as the one above: any talker, the "*hh" suffix taken off and checked, an
// empty speed or course allowed, mode "N" not a fix.
std::optional<Fix> Reference_Decode_Any_Receiver(const std::string& sentence) {
  std::string body = sentence;
  std::size_t n = body.size();
  if (n >= 3 && body[n - 3] == '*' && isxdigit(static_cast<unsigned char>(body[n - 2])) &&
      isxdigit(static_cast<unsigned char>(body[n - 1]))) {
    unsigned sum = 0;
    for (std::size_t i = 1; i < n - 3; ++i) sum ^= static_cast<unsigned char>(body[i]);
    if (sum != std::stoul(body.substr(n - 2), nullptr, 16)) return std::nullopt;
    body.resize(n - 3);
  }
  std::vector<std::string> f = Split(body, ',');
  const std::string& id = f[0];
  if (id.size() != 6 || id[0] != '$' || !isupper(static_cast<unsigned char>(id[1])) ||
      !isupper(static_cast<unsigned char>(id[2])) || id.substr(3) != "RMC")
    return std::nullopt;
  if (f.size() < 10 || f[2] != "A" || (f.size() > 12 && f[12] == "N")) return std::nullopt;
  // The rest reads as a $GPRMC of the receiver's own rules, with the speed and course
  // each a number or empty.
  f[0] = "$GPRMC";
  bool speed_given = !f[7].empty();
  if (!speed_given) f[7] = "0";
  double course;
  if (!f[8].empty() && !Number(f[8], course)) return std::nullopt;
  std::string rebuilt;
  for (const std::string& field : f) rebuilt += (rebuilt.empty() ? "" : ",") + field;
  std::optional<Fix> fix = Reference_Decode(rebuilt);
  if (fix) {
    fix->speed_given = speed_given;
    fix->course_readable = true;
  }
  return fix;
}

// gpsd's timed TPV reports of a .chk file, by the second of their time.
struct Tpv {
  double lat = NAN, lon = NAN, speed = NAN;
};
std::multimap<std::string, Tpv> Timed_Tpvs(const std::string& chk) {
  std::multimap<std::string, Tpv> tpvs;
  auto value = [](const std::string& line, const char* key) {
    std::size_t at = line.find(key);
    return at == std::string::npos ? NAN : std::strtod(line.c_str() + at + strlen(key), nullptr);
  };
  for (const std::string& line : Split(chk, '\n')) {
    if (line.rfind("{\"class\":\"TPV\"", 0) != 0) continue;
    std::size_t t = line.find("\"time\":\"");
    if (t == std::string::npos) continue;
    tpvs.emplace(line.substr(t + 8, 19),
                 Tpv{value(line, "\"lat\":"), value(line, "\"lon\":"), value(line, "\"speed\":")});
  }
  return tpvs;
}

std::string Second_Of(double serial) {
  detail::Date_Parts p = detail::Parts_From_Serial(serial);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return text;
}

struct Tally {
  int fixes = 0, tpv_position_agrees = 0, tpv_position_differs = 0, tpv_speed_agrees = 0,
      tpv_speed_differs = 0, without_tpv = 0;
  std::set<std::string> differing_logs;
};

class Corpus : public Receiver_Fixture {
 protected:
  // Feeds one log and checks its fixes; adds to the tally.
  void Check_Log(const fs::path& log, Tally& tally) {
    SCOPED_TRACE(log.filename().string());
    std::string bytes = Read_File(log);
    std::multimap<std::string, Tpv> tpvs = Timed_Tpvs(Read_File(log.string() + ".chk"));

    // The framed sentences, framed here independently of the library.
    std::vector<std::string> sentences;
    for (std::string line : Split(bytes, '\n')) {
      while (!line.empty() && line.back() == '\r') line.pop_back();
      std::size_t dollar = line.find('$');
      if (dollar != std::string::npos) sentences.push_back(line.substr(dollar));
    }

    // 1. Through the framing in small chunks: exactly the complete fixes raise NewReading,
    // with their own values.
    std::vector<Fix> expected;
    for (const std::string& sentence : sentences)
      if (auto fix = Reference_Decode(sentence); fix && fix->course_readable)
        expected.push_back(*fix);
    std::vector<Fix> got;
    window_->Set_Events(
        {[&](const std::shared_ptr<GPS_Reading>& r) {
           got.push_back(Fix{r->Latitude(), r->Longitude(), r->Speed(), Second_Of(r->GMT())});
         },
         {},
         {}});
    for (std::size_t at = 0; at < bytes.size(); at += 97)
      window_->Receive_Text(bytes.substr(at, 97));
    window_->Receive_Text("\n");  // a last line without its line end
    ASSERT_EQ(got.size(), expected.size()) << "a decodable $GPRMC was lost or invented";
    for (std::size_t i = 0; i < got.size(); ++i) Expect_Same(got[i], expected[i]);

    // 2. Every status-A $GPRMC with a readable time, position and speed stores them (an
    // empty course stops the decoding only after that); compare with gpsd's reports.
    for (const std::string& sentence : sentences) {
      std::optional<Fix> reference = Reference_Decode(sentence);
      if (!reference) continue;
      window_->Parse_Sentence(sentence);
      const GPS_Reading& r = Reading();
      Fix stored{r.Latitude(), r.Longitude(), r.Speed(), Second_Of(r.GMT())};
      Expect_Same(stored, *reference);
      ++tally.fixes;
      int differed = tally.tpv_position_differs + tally.tpv_speed_differs;
      Compare_With_Gpsd(stored, tpvs, tally);
      if (tally.tpv_position_differs + tally.tpv_speed_differs != differed)
        tally.differing_logs.insert(log.filename().string());
    }
  }

  static void Expect_Same(const Fix& g, const Fix& e) {
    EXPECT_EQ(g.second, e.second);
    EXPECT_NEAR(g.latitude, e.latitude, Degree_Tolerance) << e.second;
    EXPECT_NEAR(g.longitude, e.longitude, Degree_Tolerance) << e.second;
    if (e.speed_given) {
      EXPECT_EQ(static_cast<float>(g.speed_knots), static_cast<float>(e.speed_knots)) << e.second;
    }
  }

  static void Compare_With_Gpsd(const Fix& g, const std::multimap<std::string, Tpv>& tpvs,
                                Tally& tally) {
    auto [first, last] = tpvs.equal_range(g.second);
    if (first == last) {
      ++tally.without_tpv;
      return;
    }
    bool position = false, speed = false, has_speed = false;
    for (auto it = first; it != last; ++it) {
      const Tpv& t = it->second;
      position = position || (std::fabs(t.lat - g.latitude) <= Degree_Tolerance &&
                              std::fabs(t.lon - g.longitude) <= Degree_Tolerance);
      if (!std::isnan(t.speed) && g.speed_given) {
        has_speed = true;
        speed = speed || std::fabs(t.speed - g.speed_knots * Knots_To_Ms) <= 0.0015;
      }
    }
    ++(position ? tally.tpv_position_agrees : tally.tpv_position_differs);
    if (has_speed) ++(speed ? tally.tpv_speed_agrees : tally.tpv_speed_differs);
  }
};

TEST_F(Corpus, EveryGprmcOfTheLogsDecodesAsItsOwnFieldsAndAsGpsdReportsIt) {
  fs::path folder = fs::path(MORVEK_CORPUS_DIR) / "nmea";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "NMEA corpus not found at " << folder;
  std::vector<fs::path> logs;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".log" && fs::exists(entry.path().string() + ".chk"))
      logs.push_back(entry.path());
  ASSERT_FALSE(logs.empty());
  Tally tally;
  for (const fs::path& log : logs) Check_Log(log, tally);

  int compared = tally.tpv_position_agrees + tally.tpv_position_differs;
  int speeds = tally.tpv_speed_agrees + tally.tpv_speed_differs;
  RecordProperty("fixes", tally.fixes);
  std::printf(
      "corpus: %zu logs, %d fixes; TPV position agrees %d / %d, speed %d / %d; %d without TPV\n",
      logs.size(), tally.fixes, tally.tpv_position_agrees, compared, tally.tpv_speed_agrees, speeds,
      tally.without_tpv);
  for (const std::string& name : tally.differing_logs)
    std::printf("  gpsd differs in %s\n", name.c_str());
  // gpsd merges each epoch, so some TPVs carry the GGA/GLL position (ch-4701: every epoch);
  // the decoder's own values were checked above. The rest must agree.
  EXPECT_GE(tally.fixes, 950);
  EXPECT_GE(tally.tpv_position_agrees, compared * 97 / 100);
  EXPECT_GE(tally.tpv_speed_agrees, speeds * 97 / 100);
  EXPECT_LE(tally.without_tpv, tally.fixes / 20);
}

// Rule set 1 on the same logs: every locked RMC fix of any talker whose time, date and
// position are present gives one NewReading with its own values, and agrees with gpsd.
TEST_F(Corpus, UnderRuleSetOneEveryLockedRmcOfEveryTalkerGivesOneNewReading) {
  fs::path folder = fs::path(MORVEK_CORPUS_DIR) / "nmea";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "NMEA corpus not found at " << folder;
  int readings[2] = {0, 0};
  Tally tally;
  std::size_t logs = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path& log = entry.path();
    if (log.extension() != ".log" || !fs::exists(log.string() + ".chk")) continue;
    ++logs;
    SCOPED_TRACE(log.filename().string());
    std::string bytes = Read_File(log);
    std::multimap<std::string, Tpv> tpvs = Timed_Tpvs(Read_File(log.string() + ".chk"));
    std::vector<Fix> expected;
    for (std::string line : Split(bytes, '\n')) {
      while (!line.empty() && line.back() == '\r') line.pop_back();
      std::size_t dollar = line.find('$');
      if (dollar == std::string::npos) continue;
      if (auto fix = Reference_Decode_Any_Receiver(line.substr(dollar))) expected.push_back(*fix);
    }
    for (int rules : {0, 1}) {
      auto window = detail::Receiver_Window::Create();
      window->Ensure_Loaded();
      window->Set_Sentence_Rules(rules);
      std::vector<Fix> got;
      window->Set_Events(
          {[&](const std::shared_ptr<GPS_Reading>& r) {
             got.push_back(Fix{r->Latitude(), r->Longitude(), r->Speed(), Second_Of(r->GMT())});
           },
           {},
           {}});
      for (std::size_t at = 0; at < bytes.size(); at += 97)
        window->Receive_Text(bytes.substr(at, 97));
      window->Receive_Text("\n");
      readings[rules] += static_cast<int>(got.size());
      if (rules == 0) continue;
      ASSERT_EQ(got.size(), expected.size()) << "a locked RMC fix was lost or invented";
      for (std::size_t i = 0; i < got.size(); ++i) {
        got[i].speed_given = expected[i].speed_given;
        Expect_Same(got[i], expected[i]);
        ++tally.fixes;
        int differed = tally.tpv_position_differs + tally.tpv_speed_differs;
        Compare_With_Gpsd(got[i], tpvs, tally);
        if (tally.tpv_position_differs + tally.tpv_speed_differs != differed)
          tally.differing_logs.insert(log.filename().string());
      }
    }
  }
  ASSERT_GT(logs, 0u);
  int compared = tally.tpv_position_agrees + tally.tpv_position_differs;
  int speeds = tally.tpv_speed_agrees + tally.tpv_speed_differs;
  std::printf(
      "corpus: %zu logs, NewReading under rule set 0: %d, under rule set 1: %d; rule set 1 vs "
      "gpsd: position agrees %d / %d, speed %d / %d; %d without TPV\n",
      logs, readings[0], readings[1], tally.tpv_position_agrees, compared, tally.tpv_speed_agrees,
      speeds, tally.without_tpv);
  for (const std::string& name : tally.differing_logs)
    std::printf("  gpsd differs in %s\n", name.c_str());
  RecordProperty("readings_rule_set_0", readings[0]);
  RecordProperty("readings_rule_set_1", readings[1]);
  EXPECT_GT(readings[1], readings[0]);
  EXPECT_GE(tally.tpv_position_agrees, compared * 97 / 100);
  EXPECT_GE(tally.tpv_speed_agrees, speeds * 97 / 100);
  EXPECT_LE(tally.without_tpv, tally.fixes / 20);
}

}  // namespace
}  // namespace morvek::test
