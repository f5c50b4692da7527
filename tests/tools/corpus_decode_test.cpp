// morvek decode --format json on every log of the NMEA corpus (gpsd's regression logs,
// ../shared/corpus/nmea), under both rule sets: under the receiver's rules one line for
// every $GPRMC sentence whose fields are all there, under the any-receiver rules one
// locked line for every locked RMC sentence of any talker whose time, date and position are
// there; and the fixes agree with gpsd's reports of the same second (the TPV objects of the
// .chk files, as the corpus README describes them).

#include <cmath>
#include <cstdlib>
#include <map>

#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

constexpr double Degree_Tolerance = 5e-5;  // 32-bit steps on ddmm.mmmm
constexpr double Knots_To_Ms = 1852.0 / 3600.0;

// A number of a JSON line or a .chk object ("key":value); NAN when absent or null.
double Field(const std::string& line, const std::string& key) {
  std::size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return NAN;
  const char* start = line.c_str() + at + key.size() + 3;
  char* end = nullptr;
  double value = std::strtod(start, &end);
  return end == start ? NAN : value;
}
std::string Text_Field(const std::string& line, const std::string& key) {
  std::size_t at = line.find("\"" + key + "\":\"");
  if (at == std::string::npos) return "";
  std::size_t start = at + key.size() + 4;
  return line.substr(start, line.find('"', start) - start);
}

// The fields of the sentence that starts at the "$" of `line`.
std::vector<std::string> Fields_Of(const std::string& line, std::size_t dollar) {
  std::vector<std::string> f;
  std::size_t start = dollar;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    f.push_back(line.substr(start, comma - start));
  f.push_back(line.substr(start));
  return f;
}

// The $GPRMC sentences of a log whose time, date, position, speed and course fields are
// all present: the ones the receiver's rules decode.
int Complete_Gprmc(const std::string& log) {
  int complete = 0;
  for (std::string line : Lines_Of(log)) {
    std::size_t dollar = line.find('$');
    if (dollar == std::string::npos || line.compare(dollar, 7, "$GPRMC,") != 0) continue;
    std::vector<std::string> f = Fields_Of(line, dollar);
    if (f.size() >= 10 && f[1].size() >= 6 && f[9].size() >= 6 && !f[3].empty() && !f[5].empty() &&
        !f[7].empty() && !f[8].empty())
      ++complete;
  }
  return complete;
}

// True when the sentence has no "*hh" suffix or its checksum matches.
bool Checksum_Holds(const std::string& sentence) {
  std::size_t star = sentence.rfind('*');
  if (star == std::string::npos || star + 3 != sentence.size()) return true;
  unsigned sum = 0;
  for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(sentence[i]);
  return std::strtoul(sentence.substr(star + 1).c_str(), nullptr, 16) == sum;
}

// The locked RMC sentences of any talker whose time, date and position are present, with
// a checksum that holds and a mode other than "N": the fixes the any-receiver rules take.
int Locked_Rmc(const std::string& log) {
  int locked = 0;
  for (std::string line : Lines_Of(log)) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t dollar = line.find('$');
    if (dollar == std::string::npos || line.size() < dollar + 7 || line[dollar + 1] < 'A' ||
        line[dollar + 1] > 'Z' || line[dollar + 2] < 'A' || line[dollar + 2] > 'Z' ||
        line.compare(dollar + 3, 4, "RMC,") != 0)
      continue;
    if (!Checksum_Holds(line.substr(dollar))) continue;
    std::vector<std::string> f = Fields_Of(line, dollar);
    std::string& last = f.back();
    if (std::size_t star = last.find('*'); star != std::string::npos) last.resize(star);
    if (f.size() >= 10 && f[1].size() >= 6 && f[9].size() >= 6 && f[2] == "A" && !f[3].empty() &&
        !f[5].empty() && !(f.size() > 12 && f[12] == "N"))
      ++locked;
  }
  return locked;
}

struct Tally {
  int logs = 0, fixes = 0, locked = 0, position_agrees = 0, speed_agrees = 0, track_agrees = 0,
      with_track = 0, compared = 0, without_tpv = 0;
};

void Check_Log(const fs::path& log, int rules, Tally& tally) {
  SCOPED_TRACE(log.filename().string());
  Tool_Result r =
      Run_Tool({"decode", "--rules", std::to_string(rules), "--format", "json", log.string()});
  const std::string text = Read_File(log.string());
  ++tally.logs;
  std::vector<std::string> fixes = Lines_Of(r.out);
  if (rules == 0) {
    int complete = Complete_Gprmc(text);
    if (complete == 0) {  // a receiver without a fix: decode says that nothing decodes
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("nothing decodes in"), std::string::npos) << r.err;
      return;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(static_cast<int>(fixes.size()), complete);
  } else {
    int locked = 0;
    for (const std::string& fix : fixes)
      locked += fix.find("\"locked\":true}") != std::string::npos;
    EXPECT_EQ(locked, Locked_Rmc(text));
  }

  std::multimap<std::string, std::string> tpvs;  // by their second
  for (const std::string& line : Lines_Of(Read_File(log.string() + ".chk")))
    if (line.rfind("{\"class\":\"TPV\"", 0) == 0 && !Text_Field(line, "time").empty())
      tpvs.emplace(Text_Field(line, "time").substr(0, 19), line);
  for (const std::string& fix : fixes) {
    ++tally.fixes;
    if (fix.find("\"locked\":true}") == std::string::npos) continue;  // gpsd reports no fix then
    ++tally.locked;
    std::string second = Text_Field(fix, "time").substr(0, 19);
    auto [first, last] = tpvs.equal_range(second);
    if (first == last) {
      ++tally.without_tpv;
      continue;
    }
    ++tally.compared;
    bool position = false, speed = false, track = false;
    for (auto it = first; it != last; ++it) {
      const std::string& tpv = it->second;
      position =
          position || (std::fabs(Field(tpv, "lat") - Field(fix, "lat")) <= Degree_Tolerance &&
                       std::fabs(Field(tpv, "lon") - Field(fix, "lon")) <= Degree_Tolerance);
      speed = speed || std::fabs(Field(tpv, "speed") - Field(fix, "speed") * Knots_To_Ms) <= 0.0015;
      track = track || std::fabs(Field(tpv, "track") - Field(fix, "track")) <= 0.01;
    }
    tally.position_agrees += position;
    tally.speed_agrees += speed;
    // A sentence that left the course empty has no track to compare.
    if (!std::isnan(Field(fix, "track"))) {
      ++tally.with_track;
      tally.track_agrees += track;
    }
  }
}

class Morvek_Corpus : public ::testing::TestWithParam<int> {};

TEST_P(Morvek_Corpus, DecodeAgreesWithGpsdOnEveryLog) {
  const int rules = GetParam();
  fs::path folder = fs::path(MORVEK_CORPUS_DIR) / "nmea";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "NMEA corpus not found at " << folder;
  Tally tally;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".log" && fs::exists(entry.path().string() + ".chk"))
      Check_Log(entry.path(), rules, tally);
  std::printf(
      "corpus, rule set %d: %d logs, %d fixes (%d locked); of %d with a gpsd report of their "
      "second, position agrees %d, speed %d, track %d of %d; %d without a report\n",
      rules, tally.logs, tally.fixes, tally.locked, tally.compared, tally.position_agrees,
      tally.speed_agrees, tally.track_agrees, tally.with_track, tally.without_tpv);
  EXPECT_GE(tally.logs, 50);
  EXPECT_GE(tally.locked, rules == 0 ? 700 : 950);
  // gpsd merges an epoch's sentences, so a few reports carry another sentence's position
  // (ch-4701: every epoch, as the corpus README says); the rest must agree.
  EXPECT_GE(tally.position_agrees, tally.compared * 97 / 100);
  EXPECT_GE(tally.speed_agrees, tally.compared * 97 / 100);
  EXPECT_GE(tally.track_agrees, tally.with_track * 97 / 100);
  EXPECT_LE(tally.without_tpv, tally.locked / 20);
}

INSTANTIATE_TEST_SUITE_P(Rule_Sets, Morvek_Corpus, ::testing::Values(0, 1));

}  // namespace
}  // namespace morvek::test
