/*
 * Adds, lists and removes field units in their database table and checks their names. The
 * functions that touch the table open a connection of their own to the thread's database and close
 * it when they finish normally, so calls share no connection. Add_Field_Unit stores a digest of a
 * new token and returns the token itself, which Load_Field_Units cannot give back.
 */
#include "field_units.hpp"

#include <chrono>

#include "command_line.hpp"
#include "database_file.hpp"
#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/object.hpp"
#include "morvek/recordset.hpp"
#include "morvek/text.hpp"
#include "morvek/time.hpp"
#include "morvek/variant.hpp"
#include "unit_token.hpp"

namespace morvek::tool {
namespace {

// Counted in bytes, so 50 letters of two UTF-8 bytes each just fit.
constexpr std::size_t Most_Name_Bytes = 100;

Object_Ref Open_Thread_Connection() {
  Object_Ref connection = Create_Object("Morvek.Connection");
  connection.Call("Open", {Variant(Database::Create()->ConnectionString())});
  return connection;
}

// Runs `sql` with `parameters` on `connection`; the rows, when it is a query.
std::shared_ptr<Recordset> Run(const Object_Ref& connection, const std::string& sql,
                               const Args& parameters = {}) {
  auto rows = Recordset::Create();
  rows->Open(sql, connection, Cursor_Unspecified, Lock_Unspecified, Option_Unspecified, parameters);
  return rows;
}

// The current time as a serial in days: milliseconds since 1970 divided by the 86,400,000 of a
// day, so 43,200,000 of them add 0.5 to Unix_Epoch_Serial.
double Now_Serial() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return Unix_Epoch_Serial +
         static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()) /
             86400000.0;
}

}  // namespace

void Require_Field_Units(const std::string& database) {
  try {
    Object_Ref connection = Open_Thread_Connection();
    Run(connection, "SELECT * FROM FIELD_UNITS WHERE 1 = 0");
    connection.Call("Close");
  } catch (const Error&) {
    int version = 0;
    // Reading the version may fail too; that Failure is dropped so that the message about the
    // table still gets out, with version 0.
    try {
      version = Schema_Version_Of(database);
    } catch (const Failure&) {
    }
    throw Failure(Database_Name(database) + " has no table of field units (schema version " +
                  std::to_string(version) + "): `morvek db upgrade` adds it");
  }
}

std::vector<Field_Unit> Load_Field_Units() {
  Object_Ref connection = Open_Thread_Connection();
  std::shared_ptr<Recordset> rows =
      Run(connection,
          "SELECT NAME, TOKEN_HASH, TOKEN_IS_ID, CREATED FROM FIELD_UNITS ORDER BY FIELD_UNIT_ID");
  std::vector<Field_Unit> units;
  for (; !rows->At_EOF(); rows->MoveNext()) {
    Field_Unit unit;
    // The numbers are positions in the SELECT list above, so a change to its columns has to be
    // repeated here.
    unit.name = rows->Field_Value_At(0).To_String();
    unit.token_digest = rows->Field_Value_At(1).To_String();
    unit.token_is_id = rows->Field_Value_At(2).To_Boolean();
    Variant created = rows->Field_Value_At(3);
    unit.created = created.Is_Null() ? 0 : created.To_Date();
    units.push_back(std::move(unit));
  }
  rows->Close();
  connection.Call("Close");
  return units;
}

void Check_Unit_Name(const std::string& name) {
  if (name.empty()) throw Usage_Error("a unit name cannot be empty");
  if (name.size() > Most_Name_Bytes)
    throw Usage_Error("a unit name has at most " + std::to_string(Most_Name_Bytes) + " bytes");
  // Tab and line ends are legal in XML text, so they need a test of their own. The message shows
  // the name through Terminal_Text, as it may hold control characters.
  if (!Xml_Can_Carry(name) || name.find_first_of("\t\r\n") != std::string::npos)
    throw Usage_Error("the unit name " + Terminal_Text(name) +
                      " holds control characters or is not UTF-8 text");
  if (name.front() == ' ' || name.back() == ' ')
    throw Usage_Error("a unit name cannot start or end with a blank");
}

std::string Add_Field_Unit(const std::string& name, bool token_is_id) {
  Check_Unit_Name(name);
  const std::string token = New_Unit_Token();
  Object_Ref connection = Open_Thread_Connection();
  try {
    std::shared_ptr<Recordset> same =
        Run(connection, "SELECT NAME FROM FIELD_UNITS WHERE NAME = ?1", {Variant(name)});
    if (!same->At_EOF())
      throw Failure("there is a unit named " + Terminal_Text(same->Field_Value_At(0).To_String()) +
                    " already");
    same->Close();
    Run(connection,
        "INSERT INTO FIELD_UNITS (NAME, TOKEN_HASH, TOKEN_IS_ID, CREATED) VALUES (?1, ?2, ?3, ?4)",
        {Variant(name), Variant(Token_Digest(token)), Variant(token_is_id),
         Variant::Date(Now_Serial())});
  } catch (...) {
    // Reached for a duplicate name as well as for database errors; the connection is closed and
    // the same exception goes on to the caller.
    connection.Call("Close");
    throw;
  }
  connection.Call("Close");
  return token;
}

bool Remove_Field_Unit(const std::string& name) {
  Object_Ref connection = Open_Thread_Connection();
  std::shared_ptr<Recordset> same =
      Run(connection, "SELECT NAME FROM FIELD_UNITS WHERE NAME = ?1", {Variant(name)});
  // Read while the rows are still open. A name that is not in the table skips the DELETE and
  // returns false.
  const bool found = !same->At_EOF();
  same->Close();
  if (found) Run(connection, "DELETE FROM FIELD_UNITS WHERE NAME = ?1", {Variant(name)});
  connection.Call("Close");
  return found;
}

}  // namespace morvek::tool
