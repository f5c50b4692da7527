#include "storage/postgres/postgres_sql.hpp"

#include "common/names.hpp"
#include "morvek/error.hpp"
#include "storage/engine_error.hpp"

namespace morvek::detail {
namespace {

bool Is_Word_Start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool Is_Digit(char c) { return c >= '0' && c <= '9'; }
bool Is_Word_Char(char c) { return Is_Word_Start(c) || Is_Digit(c) || c == '$'; }
bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A scanner over statement text that copies it to `out` piece by piece.
class Scanner {
 public:
  explicit Scanner(std::string_view sql) : sql_(sql) {}

  bool At_End() const { return pos_ >= sql_.size(); }
  char Peek(std::size_t ahead = 0) const {
    return pos_ + ahead < sql_.size() ? sql_[pos_ + ahead] : '\0';
  }
  std::size_t Position() const { return pos_; }

  // Length of a comment starting here (0 when none). Block comments nest.
  std::size_t Comment_Length(std::size_t at) const {
    if (at + 1 < sql_.size() && sql_[at] == '-' && sql_[at + 1] == '-') {
      std::size_t end = sql_.find('\n', at);
      return (end == std::string_view::npos ? sql_.size() : end) - at;
    }
    if (at + 1 < sql_.size() && sql_[at] == '/' && sql_[at + 1] == '*') {
      std::size_t i = at + 2;
      int depth = 1;
      while (i < sql_.size() && depth > 0) {
        if (i + 1 < sql_.size() && sql_[i] == '/' && sql_[i + 1] == '*') {
          ++depth;
          i += 2;
        } else if (i + 1 < sql_.size() && sql_[i] == '*' && sql_[i + 1] == '/') {
          --depth;
          i += 2;
        } else {
          ++i;
        }
      }
      return i - at;
    }
    return 0;
  }

  // End of a quoted piece starting at `at` with `quote`; a doubled quote is one literal
  // quote, and in an escape string ('backslash' true) a backslash hides the next byte.
  std::size_t Quoted_End(std::size_t at, char quote, bool backslash) const {
    std::size_t i = at + 1;
    while (i < sql_.size()) {
      if (backslash && sql_[i] == '\\') {
        i += 2;
        continue;
      }
      if (sql_[i] == quote) {
        if (i + 1 < sql_.size() && sql_[i + 1] == quote) {
          i += 2;
          continue;
        }
        return i + 1;
      }
      ++i;
    }
    return sql_.size();
  }

  // The tag of a dollar quote starting at `at` ("$$" or "$name$"), empty when none.
  std::string_view Dollar_Tag(std::size_t at) const {
    if (sql_[at] != '$') return {};
    std::size_t i = at + 1;
    if (i < sql_.size() && Is_Digit(sql_[i])) return {};  // $1 is a parameter
    while (i < sql_.size() && (Is_Word_Start(sql_[i]) || Is_Digit(sql_[i]))) ++i;
    if (i < sql_.size() && sql_[i] == '$') return sql_.substr(at, i + 1 - at);
    return {};
  }

  // The next word after blanks and comments from `at` (empty when something else
  // follows), and whether only the end of the text follows.
  std::string_view Next_Word(std::size_t at, char& next) const {
    for (;;) {
      while (at < sql_.size() && Is_Blank(sql_[at])) ++at;
      const std::size_t comment = at < sql_.size() ? Comment_Length(at) : 0;
      if (comment == 0) break;
      at += comment;
    }
    next = at < sql_.size() ? sql_[at] : '\0';
    if (at >= sql_.size() || !Is_Word_Start(sql_[at])) return {};
    std::size_t end = at;
    while (end < sql_.size() && Is_Word_Char(sql_[end])) ++end;
    return sql_.substr(at, end - at);
  }

  std::string_view Take(std::size_t length) {
    std::string_view piece = sql_.substr(pos_, length);
    pos_ += length;
    return piece;
  }

 private:
  std::string_view sql_;
  std::size_t pos_ = 0;
};

}  // namespace

Postgres_Text Postgres_Statement_Text(std::string_view sql, const char* source) {
  if (sql.find('\0') != std::string_view::npos)
    Raise_Storage_Error(error_number::Database, source, "The command text holds a NUL character");
  Postgres_Text result;
  result.sql.reserve(sql.size() + 16);
  Scanner in(sql);
  std::string last_word;  // the previous word outside quotes, folded to lower case
  while (!in.At_End()) {
    const std::size_t at = in.Position();
    const char c = in.Peek();
    if (Is_Blank(c) || c == ';') {
      result.sql += in.Take(1);
      continue;
    }
    if (const std::size_t comment = in.Comment_Length(at); comment > 0) {
      result.sql += in.Take(comment);
      continue;
    }
    result.has_statement = true;
    if (c == '\'' || c == '"') {
      // E'...' takes backslash escapes; the E was copied as a word just before.
      const bool escapes =
          c == '\'' && (last_word == "e") && at > 0 && (sql[at - 1] == 'e' || sql[at - 1] == 'E');
      result.sql += in.Take(in.Quoted_End(at, c, escapes) - at);
      last_word.clear();
      continue;
    }
    if (c == '$') {
      const std::string_view tag = in.Dollar_Tag(at);
      if (!tag.empty()) {
        const std::size_t close = sql.find(tag, at + tag.size());
        const std::size_t end = close == std::string_view::npos ? sql.size() : close + tag.size();
        result.sql += in.Take(end - at);
        last_word.clear();
        continue;
      }
    }
    if (c == '?' && Is_Digit(in.Peek(1))) {
      std::size_t length = 1;
      while (Is_Digit(in.Peek(length))) ++length;
      in.Take(1);
      result.sql += '$';
      result.sql += in.Take(length - 1);
      if (last_word == "like" || last_word == "ilike") {
        // Only a pattern that ends here: an operator after the marker makes the pattern
        // an expression, which ESCAPE would split.
        char next = '\0';
        const std::string_view word = in.Next_Word(in.Position(), next);
        const bool ends = next == '\0' || next == ')' || next == ',' || next == ';' ||
                          (!word.empty() && !Equal_Ignoring_Case(word, "escape"));
        if (ends) result.sql += " ESCAPE ''";
      }
      last_word.clear();
      continue;
    }
    if (Is_Word_Start(c)) {
      std::size_t length = 1;
      while (at + length < sql.size() && Is_Word_Char(sql[at + length])) ++length;
      const std::string_view word = in.Take(length);
      result.sql += word;
      last_word = Fold_Case(word);
      continue;
    }
    result.sql += in.Take(1);
    last_word.clear();
  }
  return result;
}

}  // namespace morvek::detail
