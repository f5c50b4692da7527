/*
 * Parses a connection string into settings, and prepares single values for the way back into a
 * string, into an error text or to SQLite. Parse_Connection_String and Read_Value share one
 * position: the parser finds the key, Read_Value consumes the value and stops at its ";", and the
 * parser steps over that. Quote_Connection_Value is the inverse of Read_Value, so a change to the
 * quoting rules of one has to be made in the other.
 */
#include "storage/connection_string.hpp"

#include <algorithm>

#include "common/names.hpp"
#include "storage/engine_error.hpp"

namespace morvek::detail {
namespace {

bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Is_Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Is_Blank(s.back())) s.remove_suffix(1);
  return s;
}

[[noreturn]] void Malformed(const char* what) {
  Raise_Storage_Error(error_number::Database, kConnectionSource,
                      std::string("The connection string is malformed: ") + what);
}

// Reads one value starting at `pos` (just after "="); leaves `pos` on the ";" that ends
// it or at the end of the text.
std::string Read_Value(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && Is_Blank(text[pos])) ++pos;
  if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
    const char quote = text[pos++];
    std::string value;
    for (;;) {
      if (pos >= text.size()) Malformed("a quoted value is not closed");
      if (text[pos] == quote) {
        // A doubled quote is content: "a""b" in double quotes reads as a"b. The other kind of
        // quote needs no doubling and is taken literally.
        if (pos + 1 < text.size() && text[pos + 1] == quote) {
          value += quote;
          pos += 2;
          continue;
        }
        ++pos;
        break;
      }
      value += text[pos++];
    }
    while (pos < text.size() && Is_Blank(text[pos])) ++pos;
    if (pos < text.size() && text[pos] != ';') Malformed("text follows a quoted value");
    return value;
  }
  // Without an opening quote only ";" ends the value, so a further "=" belongs to it: "Data
  // Source=a=b" gives "a=b".
  const std::size_t end = text.find(';', pos);
  const std::size_t stop = end == std::string_view::npos ? text.size() : end;
  std::string value(Trim(text.substr(pos, stop - pos)));
  pos = stop;
  return value;
}

}  // namespace

Connection_Settings Parse_Connection_String(std::string_view text) {
  Connection_Settings settings;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t key_end = text.find_first_of("=;", pos);
    // Whichever of "=" and ";" comes first decides: a ";" or the end of the text means this
    // stretch has no key, which is accepted only when it is blank.
    if (key_end == std::string_view::npos || text[key_end] == ';') {
      const std::size_t stop = key_end == std::string_view::npos ? text.size() : key_end;
      if (!Trim(text.substr(pos, stop - pos)).empty()) Malformed("a pair has no \"=\"");
      pos = stop + 1;  // an empty pair (";;" or a trailing ";") is allowed
      continue;
    }
    const std::string key = Fold_Case(Trim(text.substr(pos, key_end - pos)));
    pos = key_end + 1;
    std::string value = Read_Value(text, pos);
    // At the end of the text this leaves pos one beyond the size, which the loop condition still
    // handles.
    ++pos;  // past the ";"
    if (key == "provider") {
      settings.provider = std::move(value);
      continue;
    }
    // Copied before the next line moves the value away. A repeated key overwrites data_source,
    // while pairs keeps every occurrence.
    if (key == "data source") settings.data_source = value;
    settings.pairs.emplace_back(key, std::move(value));
  }
  return settings;
}

std::string Provider_Key(std::string_view provider) { return Fold_Case(Trim(provider)); }

bool Is_Supported_Provider(std::string_view provider) {
  const std::string name = Provider_Key(provider);
  return name.empty() || name == "microsoft.jet.oledb.4.0" ||
         name.find("sqlite") != std::string::npos;
}

std::string Quote_Connection_Value(std::string_view value) {
  // Blanks at either end need quotes because Read_Value trims unquoted values. An empty value
  // needs none, as it reads back empty.
  const bool needs_quotes = value.find_first_of(";\"'") != std::string_view::npos ||
                            (!value.empty() && (Is_Blank(value.front()) || Is_Blank(value.back())));
  if (!needs_quotes) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string Printable_Setting(std::string_view value) {
  constexpr std::size_t kLongest = 120;
  std::size_t keep = std::min(value.size(), kLongest);
  const std::string folded = Fold_Case(value.substr(0, keep));
  // A mark that is not found gives npos, the largest size, so the minimum leaves keep alone.
  for (const char* mark : {"pwd", "password", ";"}) keep = std::min(keep, folded.find(mark));
  const std::size_t equals = folded.find('=');
  // For "x.db Timeout=5" the "=" is at 12 and the word before it starts at 5, so the result is
  // "x.db...".
  if (equals < keep) {
    // Back to the start of the word before "=": it is most likely the next pair's key.
    std::size_t start = equals;
    while (start > 0 && !Is_Blank(folded[start - 1])) --start;
    keep = start;
  }
  // Never end inside a UTF-8 sequence.
  while (keep > 0 && keep < value.size() &&
         (static_cast<unsigned char>(value[keep]) & 0xC0) == 0x80)
    --keep;
  std::string out(Trim(value.substr(0, keep)));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  // Compares the length before trimming, so dropped blanks alone are not marked as a cut.
  if (keep < value.size()) out += "...";
  return out;
}

std::string Literal_File_Path(const std::string& path) {
  // The prefix is matched in any letter case, and "./" still names the same file relative to the
  // current folder.
  if (path.size() >= 5 && Equal_Ignoring_Case(std::string_view(path).substr(0, 5), "file:"))
    return "./" + path;
  return path;
}

}  // namespace morvek::detail
