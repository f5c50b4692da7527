#pragma once
// The connection string grammar: "key=value" pairs separated by ";". Keys are matched
// without regard to letter case, blanks around keys and values are dropped, and a value
// may be quoted with ' or " to hold ";" or "=" (a doubled quote inside is one literal
// quote). A key given twice keeps its last value. An SQLite database reads only the
// keys below and ignores the others ("Persist Security Info", "User ID", ...); a server
// engine reads the others from `pairs`.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvek::detail {

struct Connection_Settings {
  std::string provider;     // "Provider"; empty when absent
  std::string data_source;  // "Data Source": the database file
  // Every pair but Provider, in the order given: the key folded to lower case and
  // trimmed, the value as parsed (later pairs of the same key come later).
  std::vector<std::pair<std::string, std::string>> pairs;
};

// Parses `text`; malformed text (an unclosed quote, text after a closing quote, a pair
// without "=") raises error_number::Database. Error texts never repeat the string, so a
// password in it cannot leak; later errors name settings only through Printable_Setting.
Connection_Settings Parse_Connection_String(std::string_view text);

// `provider` as engines match it: without surrounding blanks, in lower case.
std::string Provider_Key(std::string_view provider);

// True for the providers SQLite serves: none given, the Jet 4.0 provider of the default
// connection string, or any provider whose name contains "sqlite". (Which engine serves
// which provider is the engine registry's, engine_registry.hpp.)
bool Is_Supported_Provider(std::string_view provider);

// `value` as it must appear after "key=" so that it reads back unchanged: as it is when
// it needs no quotes, else in double quotes with inner double quotes doubled.
std::string Quote_Connection_Value(std::string_view value);

// `value` (a provider or a database name) as an error text may show it. Text from the
// first sign of another pair on (a "=", a ";", "pwd" or "password" in any letter case)
// is cut, since a value can swallow a following pair when its ";" is missing
// ("Data Source=x.db Password=secret"); so is text beyond 120 bytes. Control characters
// become "?". A cut is marked "...".
std::string Printable_Setting(std::string_view value);

// `path` as SQLite must be given it to read it as a plain file name: a path that SQLite
// would take as a URI ("file:...") is prefixed with "./", so the text cannot switch on URI
// options such as mode=rwc.
std::string Literal_File_Path(const std::string& path);

}  // namespace morvek::detail
