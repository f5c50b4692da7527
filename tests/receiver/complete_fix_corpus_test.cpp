// Rule set 2 on real receiver logs (gpsd's regression corpus): the receiver, fed each log
// in small chunks, against gpsd's own reports (.chk TPV objects) and the logs' GGA
// sentences. Three figures, printed with every case that differs:
//   - of gpsd's reports that carry an altitude (altMSL), those with a fix of the same time
//     of day to the millisecond and the same altitude within 0.005 m;
//   - of the GGA sentences with a fix, those whose HDOP and satellites used are in the fix
//     of their time (the combined count where the epoch has a "GN" sentence stating one);
//   - the positioned epochs, against the times gpsd reports a position for.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "receiver/receiver_fixture.hpp"

namespace morvek::test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps carriage returns and other raw bytes as they are in the log. A file that
// cannot be opened gives an empty string, not an error.
std::string Read_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Only text ended by a newline becomes a line; what follows the last newline is left out. Trailing
// carriage returns go, so a checksum is found at the very end of a sentence.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0, end;
  while ((end = text.find('\n', start)) != std::string::npos) {
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Empty fields are kept, so an index here is the field's position in the sentence. The result has
// at least one element even for empty text, which makes f[0] valid for callers.
std::vector<std::string> Fields(const std::string& sentence) {
  std::vector<std::string> f;
  std::size_t start = 0, comma;
  while ((comma = sentence.find(',', start)) != std::string::npos) {
    f.push_back(sentence.substr(start, comma - start));
    start = comma + 1;
  }
  f.push_back(sentence.substr(start));
  return f;
}

// The key is searched with its quotes and colon, so "alt" does not match "altMSL". NAN stands for
// both a missing key and a value that is not a number. The 3 added to the key's length skips the
// two quotes and the colon.
double Number_After(const std::string& line, const std::string& key) {
  std::size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return NAN;
  const char* start = line.c_str() + at + key.size() + 3;
  char* end = nullptr;
  double value = std::strtod(start, &end);
  return end == start ? NAN : value;
}

// "hh:mm:ss.mmm" of a .chk time ("2002-10-08T14:22:16.000Z").
std::string Time_Of_Chk(const std::string& line) {
  // The key with its opening quote is 8 characters and the date up to and including "T" is 11; the
  // 12 after them are the time, here "14:22:16.000".
  std::size_t at = line.find("\"time\":\"");
  if (at == std::string::npos) return "";
  return line.substr(at + 8 + 11, 12);
}

// Keys the fixes in the same form as the two functions for .chk and GGA times, so times compare as
// strings. Rounding to the nearest millisecond absorbs the error of the day fraction; the
// remainder turns a round-up to 86400000 into midnight instead of "24:00:00.000". A serial ending
// in .5 gives 43200000 ms, "12:00:00.000".
std::string Time_Of_Serial(double serial) {
  long long ms = std::llround((serial - std::floor(serial)) * 86400000.0) % 86400000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                ms / 1000 % 60, ms % 1000);
  return text;
}

// A GGA's time field as "hh:mm:ss.mmm", or "" when it is not one.
std::string Time_Of_Gga(const std::string& field) {
  if (field.size() < 6 || field.find_first_not_of("0123456789.") != std::string::npos) return "";
  // The fraction starts after the point, at index 7, and is padded or cut to three digits:
  // "120002.40" gives "40", then "40000", then "400", so "12:00:02.400".
  std::string frac = field.size() > 7 ? field.substr(7) : "";
  frac = (frac + "000").substr(0, 3);
  return field.substr(0, 2) + ":" + field.substr(2, 2) + ":" + field.substr(4, 2) + "." + frac;
}

// Expects the text to start at its "$". The sum is the XOR of the characters between "$" and "*";
// a sentence without "*hh" at its end passes.
bool Checksum_Holds(const std::string& s) {
  std::size_t n = s.size();
  if (n < 3 || s[n - 3] != '*') return true;
  unsigned sum = 0;
  for (std::size_t i = 1; i < n - 3; ++i) sum ^= static_cast<unsigned char>(s[i]);
  return std::strtoul(s.substr(n - 2).c_str(), nullptr, 16) == sum;
}

// Running totals over the logs; Check_Log adds to them and never resets them.
struct Figures {
  int alt_reports = 0, alt_matched = 0, gga = 0, gga_matched = 0, epochs = 0, gpsd_epochs = 0;
  std::vector<std::string> differing;
};

void Check_Log(const fs::path& log, Figures& figures) {
  const std::string name = log.filename().string();
  std::string bytes = Read_File(log);
  Manual_Clock clock{40000.0};
  // The clock is a local of this function, so it is taken out of the message loop again before
  // returning, after the window is closed.
  Message_Loop::Use_Clock(&clock);
  auto window = detail::Receiver_Window::Create();
  window->Ensure_Loaded();
  window->Set_Sentence_Rules(SENTENCE_RULES_COMPLETE_FIX);
  std::multimap<std::string, Fix> fixes;  // by time of day
  int positioned = 0;
  // Runs once per epoch, with or without a fix. The fix is taken as a value because the window's
  // reading is live and changes with the next epoch. Unlocked epochs are kept for matching too,
  // but do not count as positioned.
  auto keep = [&](bool locked) {
    Fix fix = window->Reading()->As_Fix();
    if (locked) ++positioned;
    fixes.emplace(Time_Of_Serial(*fix.gmt), fix);
  };
  window->Set_Events(
      {[&](const std::shared_ptr<GPS_Reading>&) { keep(true); }, [&] { keep(false); }, {}});
  // Chunks of 97 bytes split sentences at arbitrary places, so the framing has to join them;
  // substr shortens the last chunk. The newline after the loop ends a last line that has none.
  for (std::size_t at = 0; at < bytes.size(); at += 97) window->Receive_Text(bytes.substr(at, 97));
  window->Receive_Text("\n");
  clock.Advance(2);  // the receiver falls silent: its last epoch completes
  window->Close();
  Message_Loop::Use_Clock(nullptr);

  // 1. gpsd's altitudes.
  std::set<std::string> gpsd_positions;
  for (const std::string& line : Lines(Read_File(log.string() + ".chk"))) {
    if (line.rfind("{\"class\":\"TPV\"", 0) != 0) continue;
    const std::string time = Time_Of_Chk(line);
    if (time.empty()) continue;
    // A missing mode is NAN, which fails the comparison. The set holds the full 24-character time
    // with its date, so repeated reports of one time count once and the same time on two days
    // counts twice.
    if (Number_After(line, "mode") >= 2 && !std::isnan(Number_After(line, "lat")))
      gpsd_positions.insert(line.substr(line.find("\"time\":\"") + 8, 24));
    const double altitude = Number_After(line, "altMSL");
    if (std::isnan(altitude)) continue;
    ++figures.alt_reports;
    bool matched = false;
    // The key has no date and several epochs can share it, so one agreeing fix among them is
    // enough. The message below shows only the first one's altitude.
    auto [first, last] = fixes.equal_range(time);
    for (auto it = first; it != last; ++it)
      matched = matched || (it->second.extras.altitude &&
                            std::fabs(*it->second.extras.altitude - altitude) <= 0.005);
    if (matched) {
      ++figures.alt_matched;
    } else {
      figures.differing.push_back(name + ": gpsd altMSL " + std::to_string(altitude) + " at " +
                                  time + ", fix " +
                                  (first == last || !first->second.extras.altitude
                                       ? std::string("none")
                                       : std::to_string(*first->second.extras.altitude)));
    }
  }

  // 2. The GGA sentences with a fix; an epoch with a "GN" sentence of satellites used
  // carries the combined count.
  std::set<std::string> combined;
  // A first pass over the whole log, because a "GN" sentence may come after the GGA of another
  // talker in the same epoch.
  for (const std::string& line : Lines(bytes)) {
    std::size_t dollar = line.find('$');
    if (dollar == std::string::npos) continue;
    std::vector<std::string> f = Fields(line.substr(dollar));
    if (f[0] == "$GNGGA" || f[0] == "$GNGNS")
      combined.insert(Time_Of_Gga(f.size() > 1 ? f[1] : ""));
  }
  for (const std::string& line : Lines(bytes)) {
    std::size_t dollar = line.find('$');
    if (dollar == std::string::npos) continue;
    std::string sentence = line.substr(dollar);
    if (sentence.size() < 7 || sentence.compare(3, 4, "GGA,") != 0 || !Checksum_Holds(sentence))
      continue;
    // Without this the checksum would stay attached to the last field.
    if (std::size_t star = sentence.rfind('*'); star != std::string::npos) sentence.resize(star);
    std::vector<std::string> f = Fields(sentence);
    const std::string time = f.size() > 1 ? Time_Of_Gga(f[1]) : "";
    // The size check covers the indexes up to 9, so the fields read below exist. Quality 0 or
    // empty, or an empty latitude, means no fix to look for.
    if (f.size() < 10 || time.empty() || f[6].empty() || f[6] == "0" || f[2].empty()) continue;
    ++figures.gga;
    // An empty HDOP becomes NAN, and then only the satellite count is compared. A stated one must
    // be equal exactly, without the tolerance the altitudes have.
    const double hdop = f[8].empty() ? NAN : std::strtod(f[8].c_str(), nullptr);
    const int used = std::atoi(f[7].c_str());
    // Tells whether this sentence's own count is expected in the fix. A $GPGGA whose time also has
    // a $GNGGA counts one system only, so just its HDOP is compared; without the "GN" sentence its
    // count must match too.
    const bool gn = f[0] == "$GNGGA" || !combined.count(time);
    bool matched = false;
    auto [first, last] = fixes.equal_range(time);
    for (auto it = first; it != last; ++it) {
      const Fix_Extras& x = it->second.extras;
      matched = matched || ((std::isnan(hdop) || x.hdop == hdop) &&
                            (!gn || f[7].empty() || x.satellites_used == used));
    }
    if (matched) {
      ++figures.gga_matched;
    } else {
      figures.differing.push_back(name + ": GGA at " + time + " (HDOP " + f[8] + ", " + f[7] +
                                  " used) not in a fix of its time");
    }
  }

  // 3. Positioned epochs.
  figures.epochs += positioned;
  figures.gpsd_epochs += static_cast<int>(gpsd_positions.size());
  // Only a shortfall is listed; more positioned epochs than gpsd's count as no difference.
  if (positioned < static_cast<int>(gpsd_positions.size()))
    figures.differing.push_back(name + ": " + std::to_string(positioned) +
                                " positioned epochs, gpsd " +
                                std::to_string(gpsd_positions.size()));
}

TEST(Complete_Fix_Corpus, AltitudesDopsAndEpochsAgreeWithGpsd) {
  fs::path folder = fs::path(MORVEK_CORPUS_DIR) / "nmea";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "NMEA corpus not found at " << folder;
  Figures figures;
  std::vector<fs::path> logs;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".log" && fs::exists(entry.path().string() + ".chk"))
      logs.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the printed differences in the same order from
  // run to run.
  std::sort(logs.begin(), logs.end());
  for (const fs::path& log : logs) Check_Log(log, figures);
  std::printf(
      "complete fix on %zu logs: gpsd altMSL matched %d / %d (%.2f %%); GGA HDOP and satellites "
      "in the fix %d / %d (%.2f %%); positioned epochs %d, gpsd %d (%.2f %%)\n",
      logs.size(), figures.alt_matched, figures.alt_reports,
      100.0 * figures.alt_matched / figures.alt_reports, figures.gga_matched, figures.gga,
      100.0 * figures.gga_matched / figures.gga, figures.epochs, figures.gpsd_epochs,
      100.0 * figures.epochs / figures.gpsd_epochs);
  // Printed even when the test passes, since the limits below tolerate up to one percent of
  // differences.
  for (const std::string& difference : figures.differing) std::printf("  %s\n", difference.c_str());
  RecordProperty("altitude_matched", figures.alt_matched);
  RecordProperty("gga_matched", figures.gga_matched);
  RecordProperty("epochs", figures.epochs);
  // At least 99 percent, in whole numbers so that no division rounds: of 1000 reports, 990 pass
  // (99000 against 99000) and 989 fail (98900).
  EXPECT_GE(figures.alt_matched * 100, figures.alt_reports * 99);
  EXPECT_GE(figures.gga_matched * 100, figures.gga * 99);
  EXPECT_GE(figures.epochs * 100, figures.gpsd_epochs * 99);
}

}  // namespace
}  // namespace morvek::test
