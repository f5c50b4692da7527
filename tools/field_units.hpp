#pragma once
// The field units a database knows (the table FIELD_UNITS): phones and trackers that send
// positions to `morvek serve --ingest`. Each unit has a name, the observer its positions
// are written as, and a secret token of which the table keeps only the digest
// (unit_token.hpp). These run on the calling thread's database (database_file.hpp).

#include <string>
#include <vector>

namespace morvek::tool {

struct Field_Unit {
  std::string name;
  std::string token_digest;  // SHA-256 of the token, 64 hexadecimal digits
  bool token_is_id = false;  // the unit's app sends its token as its identifier
  double created = 0;        // UTC date serial
};

// Failure unless the thread's database `database` has the table: a database made before
// field units were kept needs `morvek db upgrade`, which the message names.
void Require_Field_Units(const std::string& database);

// Every unit, in the order they were added. Raises the database's errors.
std::vector<Field_Unit> Load_Field_Units();

// A unit name: 1 to 100 bytes of UTF-8 text without control characters, not starting or
// ending with a blank. Usage_Error naming what is wrong otherwise.
void Check_Unit_Name(const std::string& name);

// Adds a unit and returns its new token, which is stored nowhere (only its digest is).
// Failure when a unit of that name (in any letter case) exists.
std::string Add_Field_Unit(const std::string& name, bool token_is_id);

// Removes the unit `name` (any letter case); false when there is none. Its events stay.
bool Remove_Field_Unit(const std::string& name);

}  // namespace morvek::tool
