#pragma once
// Text made safe for one kind of output: XML element content and attribute values, JSON
// strings, CSV cells and a terminal. Each takes any bytes (a name or a note another
// program stored may hold anything) and returns UTF-8 that its reader takes; none depends
// on the thread's regional settings, and all may be called on any thread. The library's
// own XML writers use Xml_Text.
//
// What "cannot be carried" means for each kind is stated with it. Invalid UTF-8 (a stray
// continuation byte, an overlong form, an encoded surrogate, a code point past U+10FFFF,
// a sequence cut short) is replaced byte by byte with U+FFFD everywhere except
// Terminal_Text, which shows the bytes.
//
//   morvek::Xml_Text("Tom & Jerry")       // "Tom &amp; Jerry"
//   morvek::Json_String("say \"hi\"\n")   // "say \\\"hi\\\"\\u000a" (put the quotes around it)
//   morvek::Csv_Cell("=1+1")              // "\"'=1+1\"" (a formula kept from running)
//   morvek::Terminal_Text("\x1b[2J")      // "\\x1b[2J"

#include <string>
#include <string_view>

#include "morvek/export.hpp"

namespace morvek {

// True when XML 1.0 can carry the text exactly: valid UTF-8 made only of the characters
// XML allows (TAB, LF, CR and everything from U+0020 on, except the surrogates, U+FFFE and
// U+FFFF). NUL and the other control characters below U+0020 cannot be carried, not even
// as character references. The library's text setters refuse other text with error 5.
MORVEK_EXPORT bool Xml_Can_Carry(std::string_view text);

// Whether Xml_Text writes quotes as they are or as entities.
enum class Xml_Quotes {
  As_They_Are,  // " and ' unchanged (the library's own elements)
  Escaped,      // " as "&quot;", ' as "&apos;"
};

// Element content: '&', '<' and '>' as "&amp;", "&lt;" and "&gt;", a CR as "&#13;" (a
// reader would turn a literal CR into a line feed), quotes as `quotes` says, TAB, LF and
// every other character XML allows as it is. Each byte of a character XML cannot carry
// (see Xml_Can_Carry: a control character, U+FFFE, U+FFFF, so U+FFFF gives three) and of
// invalid UTF-8 becomes U+FFFD, so the element always reads back; text for which
// Xml_Can_Carry is true reads back exactly.
MORVEK_EXPORT std::string Xml_Text(std::string_view text,
                                   Xml_Quotes quotes = Xml_Quotes::As_They_Are);

// An attribute value, for either quote: as Xml_Text with Xml_Quotes::Escaped, and TAB and
// LF as "&#9;" and "&#10;" too (a reader turns literal white space in an attribute into
// blanks), so the value reads back exactly.
MORVEK_EXPORT std::string Xml_Attribute(std::string_view text);

// The contents of a JSON string (RFC 8259), without its quotes: '"' and '\' escaped with a
// backslash, U+0000 to U+001F as "\u00xx" (lowercase hexadecimal: a line feed is
// "\u000a"), every other character as it is; invalid UTF-8 becomes U+FFFD.
MORVEK_EXPORT std::string Json_String(std::string_view text);

struct Csv_Options {
  // A cell whose first character is '=', '+', '-', '@', TAB or CR would be run as a
  // formula by a spreadsheet: it is written with a "'" before it, inside quotes.
  bool formula_guard = true;
};

// One CSV cell (RFC 4180): quoted when it holds a comma, a quote, a CR or a LF (or when
// the formula guard applies), each quote inside doubled. Control characters other than
// TAB, CR and LF (NUL, BEL, ESC and the rest below U+0020) and invalid UTF-8 become
// U+FFFD. An empty text is an empty cell.
MORVEK_EXPORT std::string Csv_Cell(std::string_view text, Csv_Options options = {});

// Text for a terminal: each byte of a control character (U+0000 to U+001F, TAB, LF, CR
// and ESC included, DEL, and U+0080 to U+009F) and each byte of invalid UTF-8 shown as
// "\xNN" (two lowercase hexadecimal digits: ESC is "\x1b", U+009B "\xc2\x9b"), every
// other character as it is, so the text can neither move the cursor nor send the terminal
// a command.
MORVEK_EXPORT std::string Terminal_Text(std::string_view text);

}  // namespace morvek
