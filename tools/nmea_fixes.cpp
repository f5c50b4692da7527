/*
 * Turns the lines of an NMEA log into fixes along one of two paths, picked when the reader is
 * built. Under rule set 2 sentences are gathered into epochs and a fix appears when an epoch
 * completes, so Finish has to follow the last line. Otherwise an RMC sentence gives its fix at
 * once. Both paths append to the caller's vector and share one tally, whose line count they leave
 * alone.
 */
#include "nmea_fixes.hpp"

#include <chrono>

#include "counted_text.hpp"

namespace morvek::tool {

int Parse_Rules(const Command_Line& line, int fallback) {
  return static_cast<int>(line.Whole_Number("--rules", fallback, 0, 2));
}

// The result is a view into the caller's line and lives no longer than that text.
std::string_view Sentence_Of(std::string_view line) {
  std::size_t dollar = line.find('$');
  return dollar == std::string_view::npos ? std::string_view() : line.substr(dollar);
}

bool Is_Rmc(std::string_view sentence, int rules) {
  if (rules == 0) return sentence.substr(0, 7) == "$GPRMC,";
  // In "$GNRMC," the comma has index 6; the length is tested first so that a short line is not
  // read past its end.
  return sentence.size() >= 7 && sentence[6] == ',' && Nmea_Kind_Of(sentence) == Nmea_Kind::RMC;
}

std::string Summary_Of(const Decode_Tally& t) {
  return Counted(t.lines, "line", "lines") + ", " +
         Counted(t.rmc, "RMC sentence", "RMC sentences") + ", " +
         (t.rules == 2 ? Counted(t.sentences, "sentence", "sentences") + " decoded, " : "") +
         Counted(t.fixes, "fix", "fixes") + " (" + std::to_string(t.unlocked) + " unlocked), " +
         std::to_string(t.undecodable) + " undecodable";
}

Fix_Reader::Fix_Reader(int rules) : rules_(rules) {
  tally_.rules = rules;
  // Exactly one of epochs_ and reading_ is set, and Line and Finish tell the path by epochs_.
  if (rules == SENTENCE_RULES_COMPLETE_FIX) {
    epochs_ = std::make_unique<Nmea_Epochs>();
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day date{today};
    epochs_->Set_Fallback_Date(static_cast<int>(date.year()),
                               static_cast<int>(static_cast<unsigned>(date.month())),
                               static_cast<int>(static_cast<unsigned>(date.day())));
  } else {
    reading_ = GPS_Reading::Create();
  }
}

void Fix_Reader::Line(std::string_view line, std::vector<Fix>& out) {
  const std::string_view sentence = Sentence_Of(line);
  if (sentence.empty()) return;
  if (epochs_) {
    // Counted before decoding, so a broken RMC sentence adds to both the RMC and the undecodable
    // count.
    tally_.rmc += Is_Rmc(sentence, rules_);
    Nmea_Update& update = update_;
    if (Decode_Nmea_Sentence(sentence, update) == Nmea_Kind::None) {
      ++tally_.undecodable;
      return;
    }
    ++tally_.sentences;
    for (int i = 0, n = epochs_->Add(update); i < n; ++i) Take(epochs_->Completed(i), out);
    return;
  }
  if (!Is_Rmc(sentence, rules_)) return;
  ++tally_.rmc;
  text_.assign(sentence);
  if (!reading_->Load_from_NMEA(text_, rules_)) {
    ++tally_.undecodable;
    return;
  }
  Fix fix = reading_->As_Fix();
  // Field 8 is the course. The reading keeps its earlier course when this one is empty, so the
  // copy is cleared and the reading left as it is.
  if (Nmea_Field(sentence, 8).empty()) fix.direction.reset();
  ++tally_.fixes;
  if (!*fix.locked) ++tally_.unlocked;
  out.push_back(fix);
}

void Fix_Reader::Finish(std::vector<Fix>& out) {
  if (epochs_ && epochs_->Finish()) Take(epochs_->Completed(0), out);
}

void Fix_Reader::Take(const Nmea_Epochs::Epoch& epoch, std::vector<Fix>& out) {
  // An epoch that says nothing of a fix (satellites only, a fix without a position) is no
  // line of its own.
  if (!epoch.Positioned() && !(epoch.fix.locked && !*epoch.fix.locked)) return;
  // Without a position, an epoch gets here only when it states outright that there is no lock.
  ++tally_.fixes;
  if (!epoch.Positioned()) ++tally_.unlocked;
  out.push_back(epoch.fix);
}

std::shared_ptr<GPS_Reading> Reading_Of(const Fix& fix) {
  auto reading = GPS_Reading::Create();
  reading->Set_Fix(fix);
  return reading;
}

}  // namespace morvek::tool
