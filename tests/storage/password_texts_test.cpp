// A connection string's password never reaches an error text: every malformed or unusable
// string fails, through every way a host can hand one over, with a text that names the
// provider and the file only in a shortened form that cannot hold another pair.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/object.hpp"
#include "morvek/recordset.hpp"
#include "storage/connection_string.hpp"
#include "storage/shared_connection.hpp"
#include "support/engine_database.hpp"

namespace morvek {
namespace {

// The error texts are searched for exactly this run of characters, case included. It must not
// occur in a path or provider name used here, or a proper error text would count as a leak.
constexpr const char* kPassword = "Sekr1t";

// Strings that cannot be used, each holding the password somewhere.
std::vector<std::string> Unusable_Strings(const std::string& good_file,
                                          const std::string& garbage_file,
                                          const std::string& folder) {
  // A std::string, so that a literal + p joins text; with two character pointers the expression
  // would not compile.
  const std::string p = kPassword;
  const std::string missing = "/nonexistent/x.db";
  // Far longer than the 400 characters allowed for an error text, so a message that copied the
  // value whole would be caught by its length alone.
  const std::string huge(100000, 'a');
  // Some entries are broken as text, while others are well formed and fail only because of the
  // file, folder or provider they name. The entry with '\0' is built from a std::string, so its
  // length runs past the NUL and the password after it is really handed over.
  return {
      // pairs glued together without ";"
      "Data Source=" + missing + " Password=" + p,
      "Data Source=" + missing + "\tPwd=" + p,
      "Data Source=" + missing + "\nPassword=" + p,
      "Data Source=" + missing + ",Password=" + p,
      "Data Source=" + missing + "|password=" + p,
      "Data Source=" + missing + "=Password=" + p,
      "Data Source=" + missing + " User ID=admin Password=" + p,
      "Data Source=" + good_file + " Password=" + p,
      "Data Source=" + good_file + "Password=" + p,
      "Data Source=" + garbage_file + " Password=" + p,
      "Password=" + p + " Data Source=" + good_file,
      "Provider=SQLOLEDB Password=" + p + ";Data Source=" + good_file,
      "Provider=Microsoft.ACE.OLEDB.12.0;Jet OLEDB:Database Password=" + p,
      // quotes
      "Data Source=\"" + missing + ";Password=" + p + "\"",
      "Data Source='" + missing + " Password=" + p + "'",
      "Provider=\"Oracle;Password=" + p + "\";Data Source=" + good_file,
      "Password=\"" + p + ";Data Source=" + good_file,
      "Data Source=" + missing + ";Password='" + p,
      "Data Source=\"" + good_file + "\"Password=" + p,
      "Data Source=\"" + good_file + "\" ;Password=\"" + p + "\" x",
      // missing "=" and other broken pairs
      "Password " + p + ";Data Source=" + good_file,
      "Data Source=" + missing + ";Password " + p,
      p + ";Data Source=" + missing,
      "=" + p + ";Data Source=" + missing,
      "Data Source==" + p,
      // huge values
      "Data Source=" + huge + " Password=" + p,
      "Data Source=/nonexistent/" + huge + ";Password=" + p,
      "Provider=" + huge + p + ";Data Source=" + good_file,
      "Password=" + p + ";Data Source=" + missing + huge,
      // no database named, or a database that cannot be used
      "Password=" + p,
      "Provider=SQLite;Password=" + p,
      "Data Source=;Password=" + p,
      "Data Source=" + missing + ";Password=" + p,
      "Data Source=" + garbage_file + ";Password=" + p,
      "Data Source=" + folder + ";Password=" + p,
      "Data Source=file:" + missing + "?mode=rwc;Password=" + p,
      std::string("Data Source=") + good_file + '\0' + "Password=" + p,
      "Data Source=/nonexistent/\xC3\xA9\xC3\xA9.db Password=" + p,
      "Data Source=/nonexistent/\x01\x1b[2J.db;Password=" + p,
  };
}

// The ways a connection string reaches an open: a Connection, by name, a Recordset given
// the string, and the shared string of the persistent classes.
const std::vector<std::pair<const char*, std::function<void(const std::string&)>>>& Entries() {
  // Built once, at the first call, and kept until the program ends, so the returned reference
  // stays valid.
  static const std::vector<std::pair<const char*, std::function<void(const std::string&)>>>
      entries = {
          {"Connection::Open", [](const std::string& s) { Connection::Create()->Open(s); }},
          {"Connection.Open by name",
           [](const std::string& s) {
             Create_Object("Morvek.Connection").Call("Open", {Variant(s)});
           }},
          {"Recordset.Open with the string",
           [](const std::string& s) {
             // No Connection object is involved: the Recordset gets the bare string and has to
             // open it itself. SELECT 1 names no table, so a missing table cannot be the cause of
             // the error.
             Create_Object("Morvek.Recordset").Call("Open", {Variant("SELECT 1"), Variant(s)});
           }},
          {"GPS_Reading.Save",
           [](const std::string& s) {
             // The persistent classes take no connection argument, so the string goes in through
             // the thread's shared one. It stays set after the call, and the test puts the old one
             // back at its end.
             detail::Set_Connection_String(s);
             auto reading = GPS_Reading::Create();
             reading->Set_Latitude(1.0f);
             reading->Save();
           }},
          {"GPS_Reading.Load_by_Id",
           [](const std::string& s) {
             detail::Set_Connection_String(s);
             // No row 1 is needed, as the open is expected to fail before any lookup.
             GPS_Reading::Create()->Load_by_Id(1);
           }},
      };
  return entries;
}

TEST(Password_Texts, NoErrorTextOfAnUnusableStringHoldsThePassword) {
  test::Engine_Database good(test::Engine::SQLite, "password-good");
  const std::string garbage = test::Unique_Path("password-garbage");
  // A file that exists and can be read but whose bytes are no database, so it fails at a later
  // point than a missing path does.
  std::ofstream(garbage) << std::string(4096, 'x');
  const std::string folder = test::Scratch_Dir().string();
  // Two of the entries overwrite the shared string, so it is kept here for later tests on this
  // thread.
  const std::string before = detail::Get_Connection_String();
  for (const std::string& text : Unusable_Strings(good.Path(), garbage, folder)) {
    // Shortened because some of the strings are over 100000 characters long.
    SCOPED_TRACE(text.substr(0, 160));
    for (const auto& [entry, open] : Entries()) {
      SCOPED_TRACE(entry);
      try {
        open(text);
        // This records the failure without throwing, so the remaining entries and strings are
        // still tried.
        ADD_FAILURE() << "opened";
      } catch (const Error& e) {
        EXPECT_EQ(e.Number(), error_number::Database) << e.Description();
        // A host may show any of these three texts, so each is searched. what() is wrapped in a
        // std::string to give the list a single element type.
        for (const std::string& shown : {e.Description(), e.Source(), std::string(e.what())}) {
          EXPECT_EQ(shown.find(kPassword), std::string::npos) << shown;
          EXPECT_LE(shown.size(), 400u);
        }
      }
    }
  }
  detail::Set_Connection_String(before);
  std::filesystem::remove(garbage);
  // Several strings name this good file, and GPS_Reading.Save ran with each of them. A row here
  // would mean that a broken string had been accepted in part and written through.
  EXPECT_EQ(good.Query("SELECT count(*) FROM GPS_READINGS"), "0");
}

// The shortened form still names what a person needs to find the fault.
TEST(Password_Texts, ErrorsNameTheFileAndProviderTheyCouldUse) {
  struct Case {
    std::string text;
    std::string shown;  // part of the description
  };
  // In the second case no ";" ends the path, so the Password pair is part of the Data Source
  // value; the path is shown up to it, with "..." for the rest. The last case does the same to the
  // provider name, inside the quotes.
  const Case cases[] = {
      {"Data Source=/nonexistent/x.db;Password=Sekr1t",
       "unable to open database file: /nonexistent/x.db"},
      {"Data Source=/nonexistent/x.db Password=Sekr1t",
       "unable to open database file: /nonexistent/x.db..."},
      {"Provider=SQLOLEDB;Data Source=x.db", "Provider not supported: \"SQLOLEDB\""},
      {"Provider=SQLOLEDB Password=Sekr1t;Data Source=x.db",
       "Provider not supported: \"SQLOLEDB...\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // Opened directly with the text, so the thread's shared string is not touched and needs no
      // restoring.
      Connection::Create()->Open(c.text);
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      EXPECT_NE(e.Description().find(c.shown), std::string::npos) << e.Description();
    }
  }
}

// An "=" takes the word before it along, since that word may be a key: "/a/b.db User ID=admin"
// keeps "/a/b.db User", and "a=b.db" keeps nothing but the dots. A ";" cuts too, and so does a
// password word in any case without an "=", as in "pwd:x" or "PASSWORDS.db".
TEST(Password_Texts, PrintableSettingCutsWhatMayBeAnotherPair) {
  struct Case {
    std::string value;
    std::string shown;
  };
  // The last three cases cover characters and length. A newline and a 0x7f byte each become "?".
  // 200 letters are cut to 120 plus "...". 119 letters and a two-byte character make 121 bytes; a
  // cut at 120 would split that character, so it is dropped whole and 119 remain.
  const Case cases[] = {
      {"/var/lib/app/morvek.db", "/var/lib/app/morvek.db"},
      {"SQLOLEDB", "SQLOLEDB"},
      {"", ""},
      {"/a/b.db Password=x", "/a/b.db..."},
      {"/a/b.db User ID=admin;Password=x", "/a/b.db User..."},
      {"/a/b.db;Password=x", "/a/b.db..."},
      {"/a/b.db pwd:x", "/a/b.db..."},
      {"/home/u/PASSWORDS.db", "/home/u/..."},
      {"a=b.db", "..."},
      {"x\ny\x7f", "x?y?"},
      {std::string(200, 'a'), std::string(120, 'a') + "..."},
      {std::string(119, 'a') + "\xC3\xA9", std::string(119, 'a') + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Compared whole rather than searched for a part, so a missing or needless "..." also fails.
    EXPECT_EQ(detail::Printable_Setting(c.value), c.shown);
  }
}

}  // namespace
}  // namespace morvek
